import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ConfirmDialog } from '../../src/components/ConfirmDialog';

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

function render(node: React.ReactNode) {
  act(() => root.render(node));
}

describe('ConfirmDialog', () => {
  it('reports a cancel for Escape, the backdrop and the close button', () => {
    const onCancel = vi.fn();
    const onConfirm = vi.fn();
    render(<ConfirmDialog open title="T" description="D" onConfirm={onConfirm} onCancel={onCancel} />);
    act(() => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })));
    act(() => (host.querySelector('[data-testid=modal-backdrop]') as HTMLElement).click());
    act(() => (host.querySelector('button[aria-label=Close]') as HTMLElement).click());
    expect(onCancel).toHaveBeenCalledTimes(3);
    expect(onConfirm).not.toHaveBeenCalled();
    const dialog = host.querySelector('[role=dialog]')!;
    expect(dialog.getAttribute('aria-modal')).toBe('true');
  });

  it('sends one Escape to every open dialog', () => {
    const a = vi.fn();
    const b = vi.fn();
    render(
      <>
        <ConfirmDialog open title="A" description="" onConfirm={() => {}} onCancel={a} />
        <ConfirmDialog open title="B" description="" onConfirm={() => {}} onCancel={b} />
        <ConfirmDialog open={false} title="C" description="" onConfirm={() => {}} onCancel={a} />
      </>,
    );
    expect(host.querySelectorAll('[role=dialog]')).toHaveLength(2);
    act(() => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })));
    expect(a).toHaveBeenCalledTimes(1);
    expect(b).toHaveBeenCalledTimes(1);
  });

  it('confirms with the given text or the default, in danger colours on request', () => {
    const onConfirm = vi.fn();
    render(<ConfirmDialog open title="T" description="D" danger onConfirm={onConfirm} onCancel={() => {}} />);
    const buttons = [...host.querySelectorAll('button')].filter((b) => !b.getAttribute('aria-label'));
    expect(buttons.map((b) => b.textContent)).toEqual(['Cancel', 'Confirm']);
    expect(buttons[1].className).toContain('bg-destructive');
    act(() => buttons[1].click());
    expect(onConfirm).toHaveBeenCalledTimes(1);
    render(<ConfirmDialog open title="T" description="D" confirmText="Go" onConfirm={() => {}} onCancel={() => {}} />);
    expect(host.textContent).toContain('Go');
    expect(host.querySelector('.bg-primary')).not.toBeNull();
  });
});
