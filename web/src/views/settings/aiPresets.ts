// Provider presets of the AI review settings. The base URLs are the
// providers' public API addresses.

export type AiProvider = 'openai_compatible' | 'anthropic';

export interface AiPreset {
  id: string;
  labelKey: string;
  provider: AiProvider;
  model: string;
  baseUrl: string;
}

export const aiPresets: readonly AiPreset[] = [
  { id: 'deepseek', labelKey: 'settings.aiPresetDeepseek', provider: 'openai_compatible', model: 'deepseek-chat', baseUrl: 'https://api.deepseek.com' },
  { id: 'openai', labelKey: 'settings.aiPresetOpenai', provider: 'openai_compatible', model: 'gpt-4o', baseUrl: 'https://api.openai.com/v1' },
  { id: 'anthropic', labelKey: 'settings.aiPresetAnthropic', provider: 'anthropic', model: 'claude-sonnet-4-5', baseUrl: 'https://api.anthropic.com/v1' },
  { id: 'gemini', labelKey: 'settings.aiPresetGemini', provider: 'openai_compatible', model: 'gemini-2.5-flash', baseUrl: 'https://generativelanguage.googleapis.com/v1beta/openai' },
  { id: 'mistral', labelKey: 'settings.aiPresetMistral', provider: 'openai_compatible', model: 'mistral-large-latest', baseUrl: 'https://api.mistral.ai/v1' },
  { id: 'openrouter', labelKey: 'settings.aiPresetOpenrouter', provider: 'openai_compatible', model: 'anthropic/claude-sonnet-4.5', baseUrl: 'https://openrouter.ai/api/v1' },
  { id: 'groq', labelKey: 'settings.aiPresetGroq', provider: 'openai_compatible', model: 'llama-3.3-70b-versatile', baseUrl: 'https://api.groq.com/openai/v1' },
  { id: 'ollama', labelKey: 'settings.aiPresetOllama', provider: 'openai_compatible', model: 'llama3.1', baseUrl: 'http://localhost:11434/v1' },
  { id: 'custom', labelKey: 'settings.aiPresetCustom', provider: 'openai_compatible', model: '', baseUrl: '' },
];

export const DEFAULT_PRESET = aiPresets[0];

/** The first preset equal to a stored configuration in provider, base URL and model; else "custom". */
export function matchPreset(config: { provider: string; baseUrl: string; model: string }): string {
  const found = aiPresets.find(
    (p) => p.provider === config.provider && p.baseUrl === config.baseUrl && p.model === config.model,
  );
  return found ? found.id : 'custom';
}

export function presetById(id: string): AiPreset {
  return aiPresets.find((p) => p.id === id) ?? aiPresets[aiPresets.length - 1];
}
