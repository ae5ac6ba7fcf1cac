import { defineConfig } from 'vitest/config';

// Frame tests: headless Chromium against the test host's HTTP mode.
export default defineConfig({
  test: {
    include: ['tests/e2e/**/*.test.ts'],
    environment: 'node',
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
});
