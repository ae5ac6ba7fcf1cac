import { request } from 'node:http';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startHost, type Host } from './harness';

// A raw GET, so the path reaches the host exactly as written.
function rawGet(url: string, path: string): Promise<{ status: number; body: string }> {
  const { hostname, port } = new URL(url);
  return new Promise((ok, fail) => {
    const req = request({ hostname, port, path, method: 'GET' }, (res) => {
      let body = '';
      res.on('data', (c) => (body += c));
      res.on('end', () => ok({ status: res.statusCode ?? 0, body }));
    });
    req.on('error', fail);
    req.end();
  });
}

describe('test host HTTP mode', () => {
  let host: Host;
  beforeAll(async () => {
    host = await startHost();
  });
  afterAll(async () => {
    await host.stop();
  });

  it('serves the page with the HTTP switch and only files of the build output', async () => {
    const page = await rawGet(host.url, '/tasks');
    expect(page.status).toBe(200);
    expect(page.body).toMatch(/<head><script>window\.__TALLY_HTTP__=true<\/script>/);
    const script = /src="(\/assets\/[^"]+\.js)"/.exec(page.body)![1];
    expect((await rawGet(host.url, script)).status).toBe(200);
    for (const path of ['/assets/../../package.json', '/assets/%2e%2e/index.html', '/assets/missing.js']) {
      expect((await rawGet(host.url, path)).status, path).toBe(404);
    }
  });

  it('answers add-on calls from doubles and records dialogs and opened URLs', async () => {
    const cases: [string, Record<string, unknown>, unknown][] = [
      ['plugin:app|version', {}, { ok: true, value: '0.5.0-vel.1' }],
      ['plugin:app|name', {}, { ok: true, value: 'TallyLoom Vel' }],
      ['plugin:app|identifier', {}, { ok: true, value: 'com.tallyloom.vel' }],
      ['plugin:updater|check', {}, { ok: true, value: null }],
      ['plugin:window|set_size', {}, { ok: false, error: 'Command plugin:window|set_size not allowed by ACL' }],
      ['no_such_command', {}, { ok: false, error: 'Command no_such_command not found' }],
    ];
    for (const [cmd, args, want] of cases) expect(await host.invoke(cmd, args), cmd).toEqual(want);

    const post = (path: string, body: unknown) =>
      fetch(host.url + path, { method: 'POST', body: JSON.stringify(body) }).then((r) => r.json());
    await post('/test/dialog', { answer: '/tmp/backup.zip' });
    await post('/test/dialog', { answer: null });
    expect(await host.invoke('plugin:dialog|open')).toEqual({ ok: true, value: '/tmp/backup.zip' });
    expect(await host.invoke('plugin:dialog|save')).toEqual({ ok: true, value: null });

    await host.invoke('plugin:opener|open_url', { url: 'https://example.invalid/help' });
    expect(await fetch(host.url + '/test/opened').then((r) => r.json())).toEqual(['https://example.invalid/help']);
  });
});
