// Starts the test host in HTTP mode over a fresh data folder and drives the
// page in Debian's headless Chromium. Nothing leaves 127.0.0.1.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { chromium, type BrowserContext, type Page } from 'playwright-core';

const WEB = resolve(__dirname, '../..');

function testhostPath(): string {
  const fromEnv = process.env.TALLY_TESTHOST;
  if (fromEnv) return fromEnv;
  for (const dir of ['build-test', 'build']) {
    const p = resolve(WEB, '..', dir, 'tally-testhost');
    if (existsSync(p)) return p;
  }
  throw new Error('set TALLY_TESTHOST to the tally-testhost binary');
}

export interface Host {
  url: string;
  invoke: <T = unknown>(cmd: string, args?: Record<string, unknown>) => Promise<{ ok: boolean; value?: T; error?: string }>;
  emit: (event: string, payload: unknown) => Promise<void>;
  stop: () => Promise<void>;
}

/** Starts a test host; `lang` is the POSIX locale its core reports. */
export async function startHost(lang = 'en_US.UTF-8'): Promise<Host> {
  const data = mkdtempSync(join(tmpdir(), 'tally-e2e-'));
  const env = { ...process.env, XDG_DATA_HOME: data, LANG: lang, LANGUAGE: '', LC_ALL: '', LC_MESSAGES: '' };
  const child: ChildProcess = spawn(testhostPath(), ['--http', '0', process.env.TALLY_WEB_DIST ?? join(WEB, 'dist')], {
    env,
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const url = await new Promise<string>((ok, fail) => {
    const lines = createInterface({ input: child.stdout! });
    lines.once('line', (line) => {
      const m = /^listening (http:\/\/127\.0\.0\.1:\d+)$/.exec(line);
      if (m) ok(m[1]);
      else fail(new Error(`unexpected test host output: ${line}`));
    });
    child.once('exit', (code) => fail(new Error(`test host exited with ${code}`)));
  });
  const post = async (path: string, body: unknown) => {
    const res = await fetch(url + path, { method: 'POST', body: JSON.stringify(body) });
    return res.json();
  };
  return {
    url,
    invoke: (cmd, args = {}) => post('/invoke', { cmd, args }),
    emit: async (event, payload) => {
      await post('/test/emit', { event, payload });
    },
    stop: async () => {
      const exited = new Promise((r) => child.once('exit', r));
      child.kill('SIGTERM');
      await exited;
      rmSync(data, { recursive: true, force: true });
    },
  };
}

export interface Browser {
  context: BrowserContext;
  page: Page;
  close: () => Promise<void>;
}

export async function openBrowser(options: { locale?: string; colorScheme?: 'light' | 'dark' } = {}): Promise<Browser> {
  const profile = mkdtempSync(join(tmpdir(), 'tally-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
    locale: options.locale ?? 'en-US',
    colorScheme: options.colorScheme ?? 'light',
    viewport: { width: 1100, height: 720 },
  });
  const page = context.pages()[0] ?? (await context.newPage());
  return {
    context,
    page,
    close: async () => {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/** Opens the page and waits until the frame is drawn and the event stream is open. */
export async function openApp(page: Page, host: Host, hash = ''): Promise<void> {
  await page.goto(host.url + '/' + hash);
  await page.waitForSelector('aside nav a');
  await page.waitForFunction(() => window.__TALLY_EVENTS_OPEN__ === true);
}

/** True when the core offers all of these commands (areas land one by one). */
export async function hasCommands(host: Host, names: string[]): Promise<boolean> {
  for (const name of names) {
    const r = await host.invoke(name);
    if (!r.ok && r.error === `Command ${name} not found`) return false;
  }
  return true;
}

/** Queues the answer of the next native file dialog (null: the user cancels). */
export async function queueDialog(host: Host, answer: string | null): Promise<void> {
  await fetch(host.url + '/test/dialog', { method: 'POST', body: JSON.stringify({ answer }) });
}

/** Writes a full-page screenshot when TALLY_SCREENSHOT_DIR names a folder (the test run's). */
export async function screenshot(page: Page, name: string): Promise<void> {
  const dir = process.env.TALLY_SCREENSHOT_DIR;
  if (!dir) return;
  mkdirSync(dir, { recursive: true });
  await page.screenshot({ path: join(dir, `${name}.png`), fullPage: true });
}
