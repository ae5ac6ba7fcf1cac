import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ProjectDialog } from '../../src/components/ProjectDialog';
import type { ProjectInput } from '../../src/records';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let host: HTMLDivElement;
beforeEach(() => {
  host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

const IMAGE = 'data:image/png;base64,iVBORw0KGgo=';

function open(initial: { name: string; icon: string; description: string } | null) {
  const onSubmit = vi.fn<(input: ProjectInput) => void>();
  act(() =>
    root.render(
      <ProjectDialog open title="T" initial={initial} error={null} onClose={() => {}} onSubmit={onSubmit} />,
    ),
  );
  return onSubmit;
}

const button = (label: string) =>
  [...host.ownerDocument.querySelectorAll('button')].find((b) => b.textContent === label) as HTMLButtonElement;
const highlighted = () => [...document.querySelectorAll('button[aria-pressed=true]')].map((b) => b.textContent);
const currentIcon = () => document.querySelector('[data-testid=current-icon]')!;

describe('ProjectDialog', () => {
  it('starts a new project with the folder and sends the trimmed name', () => {
    const onSubmit = open(null);
    expect(highlighted()).toEqual(['📁']);
    const name = document.querySelector('input')!;
    expect(document.activeElement).toBe(name);
    act(() => {
      const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
      set.call(name, '  Alpha ');
      name.dispatchEvent(new Event('input', { bubbles: true }));
    });
    act(() => button('Save').click());
    expect(onSubmit).toHaveBeenCalledWith({ name: 'Alpha', icon: '📁', description: '' });
  });

  it('keeps a custom image until an emoji is chosen', () => {
    const onSubmit = open({ name: 'P', icon: IMAGE, description: 'd' });
    expect(highlighted()).toEqual([]);
    expect(currentIcon().querySelector('img')!.getAttribute('src')).toBe(IMAGE);
    expect(currentIcon().textContent).toContain('Custom image');
    act(() => button('Save').click());
    expect(onSubmit).toHaveBeenLastCalledWith({ name: 'P', icon: IMAGE, description: 'd' });
    act(() => button('🎨').click());
    expect(highlighted()).toEqual(['🎨']);
    expect(currentIcon().querySelector('img')).toBeNull();
    act(() => button('Save').click());
    expect(onSubmit).toHaveBeenLastCalledWith({ name: 'P', icon: '🎨', description: 'd' });
  });

  it('keeps an emoji that is not offered, with no grid button highlighted', () => {
    const onSubmit = open({ name: 'P', icon: '🦊', description: '' });
    expect(highlighted()).toEqual([]);
    expect(currentIcon().textContent).toContain('🦊');
    act(() => button('Save').click());
    expect(onSubmit).toHaveBeenCalledWith({ name: 'P', icon: '🦊', description: '' });
  });
});
