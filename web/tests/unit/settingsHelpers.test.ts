import { describe, expect, it } from 'vitest';
import { translator } from '../../src/i18n/translate';
import { aiPresets, matchPreset } from '../../src/views/settings/aiPresets';
import { clearConfirmed, importSummaryText } from '../../src/views/settings/dataText';

describe('AI presets', () => {
  it('lists the nine presets in order with DeepSeek first', () => {
    expect(aiPresets.map((p) => p.id)).toEqual([
      'deepseek', 'openai', 'anthropic', 'gemini', 'mistral', 'openrouter', 'groq', 'ollama', 'custom',
    ]);
    expect(aiPresets.filter((p) => p.provider === 'anthropic').map((p) => p.id)).toEqual(['anthropic']);
    expect(aiPresets[0]).toMatchObject({ model: 'deepseek-chat', baseUrl: 'https://api.deepseek.com' });
    expect(aiPresets[8]).toMatchObject({ model: '', baseUrl: '' });
  });

  it('recognises a stored configuration only when provider, base URL and model all match', () => {
    const cases: [{ provider: string; baseUrl: string; model: string }, string][] = [
      [{ provider: 'openai_compatible', baseUrl: 'https://api.deepseek.com', model: 'deepseek-chat' }, 'deepseek'],
      [{ provider: 'openai_compatible', baseUrl: 'https://api.deepseek.com', model: 'deepseek-reasoner' }, 'custom'],
      [{ provider: 'anthropic', baseUrl: 'https://api.anthropic.com/v1', model: 'claude-sonnet-4-5' }, 'anthropic'],
      [{ provider: 'openai_compatible', baseUrl: 'https://api.anthropic.com/v1', model: 'claude-sonnet-4-5' }, 'custom'],
      [{ provider: 'openai_compatible', baseUrl: 'http://localhost:11434/v1', model: 'llama3.1' }, 'ollama'],
      [{ provider: 'openai_compatible', baseUrl: 'http://127.0.0.1:9/v1', model: 'm' }, 'custom'],
    ];
    for (const [config, want] of cases) expect(matchPreset(config)).toBe(want);
  });
});

describe('data section texts', () => {
  const summary = {
    projectsCreated: 1, projectsUpdated: 2, tasksCreated: 3, tasksUpdated: 4,
    reportsCreated: 5, reportsUpdated: 6, logsCreated: 7, logsUpdated: 8,
  };

  it('follows the import summary directly with the refresh note', () => {
    expect(importSummaryText(translator('en'), summary)).toBe(
      'Import complete: projects +1/updated 2; tasks +3/updated 4; reports +5/updated 6; logs +7/updated 8.' +
        '(switch to another page and back to see the latest data)',
    );
    expect(importSummaryText(translator('zh-CN'), summary)).toBe(
      '导入完成：项目 +1/更新 2；任务 +3/更新 4；报告 +5/更新 6；日志 +7/更新 8。（切走再切回其他页面即可看到最新数据）',
    );
  });

  it('accepts only the exact confirmation word', () => {
    const word = translator('zh-CN')('brand.confirmWord');
    expect(word).toBe('TallyLoom');
    for (const typed of ['tallyloom', ' TallyLoom', 'TallyLoom ', '织录', '']) expect(clearConfirmed(typed, word)).toBe(false);
    expect(clearConfirmed('TallyLoom', word)).toBe(true);
  });
});
