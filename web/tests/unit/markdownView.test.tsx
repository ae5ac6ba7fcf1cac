import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { MarkdownView } from '../../src/components/MarkdownView';
import { answer, calls, resetNative } from './fakeNative';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let host: HTMLDivElement;

beforeEach(() => {
  resetNative();
  host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

const render = (content: string) => act(() => root.render(<MarkdownView content={content} />));

describe('MarkdownView', () => {
  it('renders GitHub-flavoured Markdown', () => {
    render('# Title\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n- [x] done\n- [ ] open\n\n~~gone~~ and **bold**\n\nsee https://example.org');
    expect(host.querySelector('h1')!.textContent).toBe('Title');
    expect([...host.querySelectorAll('td')].map((td) => td.textContent)).toEqual(['1', '2']);
    const boxes = host.querySelectorAll<HTMLInputElement>('input[type=checkbox]');
    expect([...boxes].map((b) => b.checked)).toEqual([true, false]);
    expect(host.querySelector('del')!.textContent).toBe('gone');
    expect(host.querySelector('strong')!.textContent).toBe('bold');
    expect(host.querySelector('a')!.getAttribute('href')).toBe('https://example.org');
  });

  it('shows raw HTML as text, block and inline', () => {
    render('<script>alert(1)</script>\n\nsome <b onclick="x()">bold</b> <img src=x onerror=alert(1)>\n\n<div>\nblock\n</div>');
    expect(host.firstElementChild!.querySelector('script, b, div, img')).toBeNull();
    const text = host.textContent!;
    expect(text).toContain('<script>alert(1)</script>');
    expect(text).toContain('<b onclick="x()">bold</b>');
    expect(text).toContain('<img src=x onerror=alert(1)>');
    expect(text).toContain('<div>');
  });

  it('empties unsafe addresses', () => {
    render('[a](javascript:alert(1)) [b](data:text/html,x) [c](vbscript:x) [d](mailto:me@example.org)');
    const hrefs = [...host.querySelectorAll('a')].map((a) => a.getAttribute('href'));
    expect(hrefs).toEqual(['', '', '', 'mailto:me@example.org']);
  });

  it('opens web and mail links through the URL opener, never in the window', async () => {
    answer('open_url', () => null);
    render('[site](https://example.org/x?y=1) [mail](mailto:me@example.org) [chat](irc://irc.example.org) [rel](notes.md) [bad](javascript:alert(1))');
    const before = location.href;
    const links = [...host.querySelectorAll('a')];
    for (const a of links) {
      const event = new MouseEvent('click', { bubbles: true, cancelable: true });
      act(() => a.dispatchEvent(event));
      expect(event.defaultPrevented).toBe(true);
    }
    await act(async () => {});
    expect(location.href).toBe(before);
    expect(calls.filter((c) => c.cmd === 'open_url').map((c) => c.args.url)).toEqual([
      'https://example.org/x?y=1',
      'mailto:me@example.org',
    ]);
  });

  it('loads no picture from another place', () => {
    render(
      '![remote](https://example.org/p.png) ![proto](//example.org/p.png) ![root](/p.png) ![js](javascript:x) ![local](pic.png)',
    );
    const imgs = [...host.querySelectorAll('img')].map((i) => i.getAttribute('src'));
    expect(imgs).toEqual(['pic.png']);
    expect(host.textContent).toContain('remote');
    expect(host.textContent).toContain('proto');
  });
});
