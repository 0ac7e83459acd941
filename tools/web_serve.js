// A static file server for the web build, on 127.0.0.1 only.
//
//   node tools/web_serve.js FOLDER [PORT]     (PORT 0: any free port)
//
// Prints the page's address once it listens.  Also used by the browser
// tests, which require() it.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  // Streaming compilation of the program needs its own type.
  '.wasm': 'application/wasm',
};

function serve(folder, port, onListening) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    let name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      response.end(bytes);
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
