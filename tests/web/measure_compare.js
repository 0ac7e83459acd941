// The first title frame of several builds of the page, compared fairly on a
// machine whose speed drifts: their loads alternate in one browser (reported,
// not asserted):
//
//   WEB_ENGINE=chromium KEY_CODES=build/tests/web/key_codes.json HEADLESS_DUMP=... \
//     node tests/web/measure_compare.js LOADS DIR [DIR ...]
//
// Each build is served by tools/web_serve.js in a process of its own, each
// load is in a fresh profile, and the order of the builds turns round every
// load; the first round is not counted (the browser's own first start).
'use strict';
const b = require('./browser.js');

function quantile(values, q) {
  const sorted = [...values].sort((x, y) => x - y);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * q))];
}

async function main() {
  const loads = Number(process.argv[2]);
  const dirs = process.argv.slice(3);
  if (!(loads > 1) || dirs.length === 0) throw new Error('usage: measure_compare.js LOADS DIR [DIR ...]');
  const builds = [];
  try {
    for (const dir of dirs) builds.push({dir, firsts: [], ...(await b.servePublished(dir))});
    const browser = await b.launch();
    try {
      for (let round = 0; round < loads; round++) {
        for (const build of round % 2 === 0 ? builds : [...builds].reverse()) {
          const first = await b.firstPicture(browser, build.url);
          if (round > 0) build.firsts.push(first);
        }
      }
    } finally {
      await browser.close();
    }
  } finally {
    for (const build of builds) build.close();
  }
  console.log(`[${b.ENGINE}] navigation to first title frame, ${loads - 1} loads each:`);
  for (const {dir, firsts} of builds) {
    console.log(`  ${dir}: median ${quantile(firsts, 0.5).toFixed(1)} ms, quartiles ${quantile(firsts, 0.25).toFixed(1)} ` +
                `to ${quantile(firsts, 0.75).toFixed(1)} ms`);
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
