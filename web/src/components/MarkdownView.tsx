import type { AnchorHTMLAttributes, ImgHTMLAttributes } from 'react';
import ReactMarkdown, { type Components } from 'react-markdown';
import remarkGfm from 'remark-gfm';
import { invokeCommand } from '../api';

interface MdNode {
  type: string;
  value?: string;
  children?: MdNode[];
}

const FLOW_PARENTS = new Set(['root', 'blockquote', 'listItem', 'footnoteDefinition']);

/** Turns raw HTML into plain text, so a review shows the markup instead of
 *  rendering (or silently dropping) it. */
export function remarkHtmlAsText() {
  const walk = (node: MdNode) => {
    const children = node.children;
    if (!children) return;
    node.children = children.map((child) => {
      if (child.type !== 'html') {
        walk(child);
        return child;
      }
      const text: MdNode = { type: 'text', value: child.value ?? '' };
      return FLOW_PARENTS.has(node.type) ? { type: 'paragraph', children: [text] } : text;
    });
  };
  return (tree: MdNode) => walk(tree);
}

const OPENABLE = /^(https?:|mailto:)/i;

/** Links go to the desktop's default handler, never into the window. */
function Link({ href, children, node: _node, ...rest }: AnchorHTMLAttributes<HTMLAnchorElement> & { node?: unknown }) {
  return (
    <a
      {...rest}
      href={href}
      className="text-blue-600 underline underline-offset-2 hover:text-blue-500 dark:text-blue-400"
      onClick={(e) => {
        e.preventDefault();
        if (href && OPENABLE.test(href)) {
          invokeCommand('open_url', { url: href }).catch(() => {
            // Nothing to show: the link simply does not open.
          });
        }
      }}
    >
      {children}
    </a>
  );
}

// Only paths relative to the page; an address with a scheme or a leading
// slash ("//host", "\\host") could be fetched from elsewhere.
const isLocalPath = (address: string) => address !== '' && !/^[/\\]/.test(address) && !address.includes(':');

/** Pictures from other places are not loaded; their alternative text stands in. */
function Image({ src, alt, node: _node, ...rest }: ImgHTMLAttributes<HTMLImageElement> & { node?: unknown }) {
  const address = typeof src === 'string' ? src : '';
  if (!isLocalPath(address)) {
    return <span className="text-muted-foreground italic">{alt}</span>;
  }
  return <img {...rest} src={address} alt={alt} />;
}

const components: Components = {
  h1: ({ node: _n, ...p }) => <h1 className="mt-4 mb-2 text-lg font-bold" {...p} />,
  h2: ({ node: _n, ...p }) => <h2 className="mt-3 mb-2 text-base font-semibold" {...p} />,
  h3: ({ node: _n, ...p }) => <h3 className="mt-3 mb-1 text-sm font-semibold" {...p} />,
  p: ({ node: _n, ...p }) => <p className="my-1.5" {...p} />,
  ul: ({ node: _n, ...p }) => <ul className="my-1.5 list-disc pl-5" {...p} />,
  ol: ({ node: _n, ...p }) => <ol className="my-1.5 list-decimal pl-5" {...p} />,
  strong: ({ node: _n, ...p }) => <strong className="font-semibold" {...p} />,
  em: ({ node: _n, ...p }) => <em className="italic" {...p} />,
  blockquote: ({ node: _n, ...p }) => (
    <blockquote className="my-2 border-l-2 border-muted-foreground/40 pl-3 text-muted-foreground" {...p} />
  ),
  code: ({ node: _n, className, ...p }) =>
    className?.startsWith('language-') ? (
      <code className={className} {...p} />
    ) : (
      <code className="rounded bg-muted px-1 py-0.5 font-mono text-[0.85em]" {...p} />
    ),
  pre: ({ node: _n, ...p }) => (
    <pre className="my-2 overflow-x-auto rounded-md bg-muted p-3 font-mono text-xs [&_code]:bg-transparent [&_code]:p-0" {...p} />
  ),
  hr: ({ node: _n, ...p }) => <hr className="my-3 border-border" {...p} />,
  a: Link,
  img: Image,
};

/** GitHub-flavoured Markdown of a review. */
export function MarkdownView({ content }: { content: string }) {
  return (
    <div className="text-sm leading-relaxed break-words">
      <ReactMarkdown remarkPlugins={[remarkGfm, remarkHtmlAsText]} components={components}>
        {content}
      </ReactMarkdown>
    </div>
  );
}
