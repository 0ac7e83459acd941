// A static file server for the web build, on 127.0.0.1 only, that answers
// as a real static host would: files compressed (brotli or gzip, as the
// browser accepts), each with an entity tag and its time, and a request
// that already holds the file answered "304 Not Modified".
//
//   node tools/web_serve.js FOLDER [PORT]     (PORT 0: any free port)
//
// Prints the page's address once it listens.  Also used by the browser
// tests, which require() it.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  // Streaming compilation of the program needs its own type.
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.txt': 'text/plain; charset=utf-8',
};
// Already compressed: sent as they are.
const COMPRESSED = new Set(['.png']);

// Compressing is the slow part of an answer (brotli's best takes most of a
// second for the program): each content is compressed once, kept in memory
// and in a folder of this user's under the system's temporary folder, so
// that the next server finds it done.
const packed = new Map();
const PACKED_LIMIT = 64;
const PACKED_DIR = path.join(os.tmpdir(), `kruxola-web-serve-${process.getuid ? process.getuid() : 'user'}`);
// The folder is used only when it is this user's alone (anyone may make a
// folder of that name in the temporary folder first), and a kept file only
// when it unpacks to the very content it is named by.
function ownFolder() {
  try {
    const st = fs.lstatSync(PACKED_DIR);
    return st.isDirectory() && (!process.getuid || st.uid === process.getuid()) && (st.mode & 0o077) === 0;
  } catch (e) {
    return false;
  }
}
function contentTag(bytes) { return crypto.createHash('sha256').update(bytes).digest('base64url').slice(0, 27); }
function readPacked(file, encoding, tag) {
  try {
    const out = fs.readFileSync(file);
    const plain = encoding === 'br' ? zlib.brotliDecompressSync(out) : zlib.gunzipSync(out);
    return contentTag(plain) === tag ? out : null;
  } catch (e) {
    return null;
  }
}

function compress(bytes, encoding, tag) {
  const key = `${encoding}:${tag}`;
  let out = packed.get(key);
  if (out !== undefined) return out;
  const file = path.join(PACKED_DIR, `${tag}.${encoding}`);
  out = ownFolder() ? readPacked(file, encoding, tag) : null;
  if (out === null) {
    out = encoding === 'br'
      ? zlib.brotliCompressSync(bytes, {params: {[zlib.constants.BROTLI_PARAM_QUALITY]: 11,
                                                 [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length}})
      : zlib.gzipSync(bytes, {level: 9});
    try {
      // Written aside and renamed: another server may read it meanwhile.
      fs.mkdirSync(PACKED_DIR, {mode: 0o700});
    } catch (e) { /* there already */ }
    try {
      if (!ownFolder()) throw new Error('not our folder');
      const part = `${file}.${process.pid}`;
      fs.writeFileSync(part, out, {mode: 0o600});
      fs.renameSync(part, file);
    } catch (e2) { /* kept in memory only */ }
  }
  if (packed.size >= PACKED_LIMIT) packed.delete(packed.keys().next().value);
  packed.set(key, out);
  return out;
}

// The encodings the request accepts, by its Accept-Encoding (q=0 refuses).
function accepted(header) {
  const ok = new Set();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) ok.add(name);
  }
  return ok;
}

// Whether an If-None-Match list holds the tag (compared weakly, as for GET).
function tagMatches(header, tag) {
  if (!header) return false;
  const bare = (t) => t.trim().replace(/^W\//, '');
  return header.split(',').some((t) => t.trim() === '*' || bare(t) === bare(tag));
}

// The response for a file as served (bytes, or {bytes, type}, or null).
function answer(request, response, file, stat, served, rewritten) {
  if (served === null) {
    response.writeHead(404).end();
    return;
  }
  const bytes = Buffer.isBuffer(served) ? served : served.bytes;
  const ext = path.extname(file);
  const hash = contentTag(bytes);
  const ok = accepted(request.headers['accept-encoding']);
  const encoding = COMPRESSED.has(ext) ? null : ok.has('br') ? 'br' : ok.has('gzip') ? 'gzip' : null;
  // Each representation its own tag: a cache must not take the
  // gzip body for the brotli one.
  const tag = `"${hash}${encoding ? '-' + encoding : ''}"`;
  const modified = new Date(Math.floor(stat.mtimeMs / 1000) * 1000);
  const headers = {
    'Content-Type': (!Buffer.isBuffer(served) && served.type) || TYPES[ext] || 'application/octet-stream',
    // Kept, but asked again each time: a new version is taken at once.
    'Cache-Control': 'no-cache',
    'ETag': tag,
    'Last-Modified': modified.toUTCString(),
    'Vary': 'Accept-Encoding',
    'X-Content-Type-Options': 'nosniff',
  };
  const since = Date.parse(request.headers['if-modified-since'] || '');
  const fresh = request.headers['if-none-match'] !== undefined
    ? tagMatches(request.headers['if-none-match'], tag)
    : !Number.isNaN(since) && modified.getTime() <= since && !rewritten;
  if (fresh) {
    response.writeHead(304, headers).end();
    return;
  }
  const body = encoding ? compress(bytes, encoding, hash) : bytes;
  if (encoding) headers['Content-Encoding'] = encoding;
  headers['Content-Length'] = body.length;
  response.writeHead(200, headers);
  response.end(request.method === 'HEAD' ? undefined : body);
}

// options.rewrite(name, bytes): the bytes to serve for a file (the tests put
// a script into the page with it), {bytes, type} to serve them as another
// type, or null for a file that is not there; or a promise of one of these
// (a file held back until the test lets it go).
function serve(folder, port, onListening, options = {}) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, {Allow: 'GET, HEAD'}).end();
      return;
    }
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    } catch (e) {
      response.writeHead(400).end();
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep) || name.includes('\0')) {
      response.writeHead(403).end();
      return;
    }
    fs.stat(file, (statError, stat) => {
      if (statError || !stat.isFile()) {
        response.writeHead(404).end();
        return;
      }
      fs.readFile(file, (error, stored) => {
        if (error) {
          response.writeHead(404).end();
          return;
        }
        Promise.resolve(options.rewrite ? options.rewrite(name, stored) : stored).then(
          (served) => answer(request, response, file, stat, served, !!options.rewrite),
          (why) => {
            console.error(`web_serve.js: ${name}: ${why.message}`);
            response.writeHead(500).end();
          });
      });
    });
  });
  server.listen(port, '127.0.0.1', () => onListening(server, `http://127.0.0.1:${server.address().port}/`));
  return server;
}

module.exports = {serve};

if (require.main === module) {
  const folder = process.argv[2];
  const port = Number(process.argv[3] || 8080);
  if (!folder) {
    console.error('usage: node web_serve.js FOLDER [PORT]');
    process.exit(2);
  }
  serve(folder, port, (server, url) => console.log(`KRUXOLA is served at ${url} (Ctrl+C stops)`));
}
