import { beforeEach, describe, expect, it } from 'vitest';
import { scoreFromText } from '../../src/components/TaskDialog';
import { useProjectsStore } from '../../src/stores/projects';
import { useTasksStore } from '../../src/stores/tasks';
import { answer, calls, resetNative } from './fakeNative';

const task = (id: string, name = id) => ({ id, name, status: 'pending' });

describe('tasksStore', () => {
  beforeEach(() => {
    resetNative();
    useTasksStore.setState({ tasks: [], loading: false, error: null });
  });

  it('loads all tasks without a project key and keeps the list when loading fails', async () => {
    answer('list_tasks', () => [task('a'), task('b')]);
    await useTasksStore.getState().load();
    expect(calls.at(-1)).toEqual({ cmd: 'list_tasks', args: {} });
    expect(useTasksStore.getState().tasks.map((t) => t.id)).toEqual(['a', 'b']);

    answer('list_tasks', () => {
      throw '数据库错误: disk I/O error';
    });
    const pending = useTasksStore.getState().load('p1');
    expect(useTasksStore.getState().loading).toBe(true);
    await pending;
    expect(calls.at(-1)!.args).toEqual({ projectId: 'p1' });
    const s = useTasksStore.getState();
    expect([s.loading, s.error, s.tasks.length]).toEqual([false, '数据库错误: disk I/O error', 2]);
  });

  it('applies successful changes and leaves the store alone on failure', async () => {
    useTasksStore.setState({ tasks: [task('a'), task('b')] as never, error: 'old' });
    answer('create_task', () => task('c'));
    answer('update_task', ({ id }) => task(id as string, 'renamed'));
    answer('toggle_task_done', ({ id }) => ({ ...task(id as string), status: 'done' }));
    answer('delete_task', () => null);
    const store = useTasksStore.getState();
    await store.create({ name: 'c', projectId: 'p', value: 'normal', score: 1, description: '' });
    expect(useTasksStore.getState().error).toBeNull();
    await store.update('a', { name: 'renamed', projectId: 'p', value: 'normal', score: 1, description: '' });
    await store.toggleDone('b', true);
    await store.remove('c');
    expect(useTasksStore.getState().tasks.map((t) => [t.id, t.name, t.status])).toEqual([
      ['a', 'renamed', 'pending'],
      ['b', 'b', 'done'],
    ]);

    answer('delete_task', () => {
      throw '项目已归档，无法修改其任务';
    });
    const before = useTasksStore.getState();
    await expect(store.remove('a')).rejects.toBe('项目已归档，无法修改其任务');
    expect(useTasksStore.getState()).toBe(before);
  });
});

describe('projectsStore', () => {
  beforeEach(() => {
    resetNative();
    useProjectsStore.setState({ projects: [], loading: false, error: null, includeArchived: false });
  });

  it('reloads with the last includeArchived choice after a change, and not after a failure', async () => {
    let listed = 0;
    answer('list_projects', () => [{ id: `p${++listed}` }]);
    answer('move_project', () => null);
    answer('launch_project', () => ({ id: 'p' }));
    const store = useProjectsStore.getState();
    await store.load(true);
    await store.move('p1', 'up');
    expect(calls.map((c) => [c.cmd, c.args])).toEqual([
      ['list_projects', { includeArchived: true }],
      ['move_project', { id: 'p1', direction: 'up' }],
      ['list_projects', { includeArchived: true }],
    ]);
    await store.launch('p1');
    expect(calls.at(-2)).toEqual({ cmd: 'launch_project', args: { id: 'p1', date: null } });
    expect(useProjectsStore.getState().projects).toEqual([{ id: 'p3' }]);

    answer('archive_project', () => {
      throw '项目不存在';
    });
    const count = calls.length;
    await expect(store.archive('zz')).rejects.toBe('项目不存在');
    expect(calls.length).toBe(count + 1);
  });

  it('sends includeArchived false by default', async () => {
    answer('list_projects', () => []);
    await useProjectsStore.getState().load();
    expect(calls.at(-1)).toEqual({ cmd: 'list_projects', args: { includeArchived: false } });
  });
});

describe('task score text', () => {
  it.each([
    ['', 1],
    ['0', 1],
    ['-3', 1],
    ['abc', 1],
    ['  ', 1],
    ['1', 1],
    ['7', 7],
    ['2.5', 2.5],
  ])('%j gives %s', (text, score) => expect(scoreFromText(text)).toBe(score));
});
