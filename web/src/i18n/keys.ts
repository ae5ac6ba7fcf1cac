import type { en } from './en';

export type DictKey = keyof typeof en;
