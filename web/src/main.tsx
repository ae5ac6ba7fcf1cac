// The bridge comes first: it registers the event entry point before anything else runs.
import './bridge';
import './index.css';
import { createRoot } from 'react-dom/client';
import { AppFrame } from './frame/AppFrame';
import { applyTheme, useThemeStore } from './stores/theme';

applyTheme(useThemeStore.getState().theme);
createRoot(document.getElementById('root')!).render(<AppFrame />);
