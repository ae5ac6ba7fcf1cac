import { useCallback, useEffect, useState } from 'react';
import { useNavigate } from 'react-router';
import { LoaderCircle, User } from 'lucide-react';
import { invokeCommand } from '../api';
import { useLanguageStore } from '../i18n/languageStore';
import { useSignInStore } from '../stores/signIn';
import { POLL_MS, type VelStatus } from './soulNotes';

interface Profile {
  nickname?: string | null;
  avatar?: string | null;
}

export function accountLabel(status: VelStatus | null, profile: Profile | null) {
  const signedIn = status?.loggedIn === true;
  const email = status?.email ?? '';
  const name = profile?.nickname ? profile.nickname : email.split('@')[0];
  const initial = email ? Array.from(email)[0].toUpperCase() : '?';
  return { signedIn, email, name, initial };
}

/** The account entry at the bottom of the sidebar. */
export function AccountButton() {
  const t = useLanguageStore((s) => s.t);
  const phase = useSignInStore((s) => s.phase);
  const seq = useSignInStore((s) => s.seq);
  const navigate = useNavigate();
  const [velBuild, setVelBuild] = useState(false);
  const [status, setStatus] = useState<VelStatus | null>(null);
  const [profile, setProfile] = useState<Profile | null>(null);

  // A failure anywhere keeps what was known before; late answers may apply.
  const refresh = useCallback(async () => {
    try {
      const s = await invokeCommand<VelStatus>('vel_status');
      setStatus(s);
      if (s?.loggedIn) setProfile(await invokeCommand<Profile>('vel_get_profile'));
      else setProfile(null);
    } catch {
      // Keep the last known state.
    }
  }, []);

  useEffect(() => {
    invokeCommand('is_vel_build')
      .then((v) => setVelBuild(v === true))
      .catch(() => setVelBuild(false));
    void refresh();
    const timer = window.setInterval(refresh, POLL_MS);
    return () => window.clearInterval(timer);
  }, [refresh]);

  useEffect(() => {
    if (seq > 0) void refresh();
  }, [seq, refresh]);

  if (!velBuild) return null;
  if (phase === 'signing-in') {
    return (
      <div className="flex items-center gap-2 px-3 py-2 text-sm text-muted-foreground">
        <LoaderCircle className="h-4 w-4 animate-spin" />
        {t('vel.signingIn')}
      </div>
    );
  }
  const { signedIn, email, name, initial } = accountLabel(status, profile);
  const onClick = () => {
    if (signedIn) navigate('/profile');
    else invokeCommand('vel_open_website').catch(() => {});
  };
  return (
    <button
      type="button"
      onClick={onClick}
      title={signedIn ? email : t('vel.loginHint')}
      className="flex w-full items-center gap-2 rounded-md px-3 py-2 text-left text-sm hover:bg-accent hover:text-accent-foreground"
    >
      {signedIn && profile?.avatar ? (
        <img src={profile.avatar} alt="" className="h-8 w-8 shrink-0 rounded-full object-cover" />
      ) : (
        <span className="flex h-8 w-8 shrink-0 items-center justify-center rounded-full bg-muted text-sm font-medium">
          {signedIn ? initial : <User className="h-4 w-4" />}
        </span>
      )}
      <span className="truncate">{signedIn ? name : t('vel.loginOrRegister')}</span>
    </button>
  );
}
