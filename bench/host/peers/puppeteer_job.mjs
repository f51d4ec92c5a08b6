// One peer job with puppeteer-core driving Debian's chromium, started fresh as `ombrix run`
// starts its host: opens the page, collects what the job asks for and prints it as JSON.
//   node puppeteer_job.mjs errors|evaluations|console|script-time PAGE [COUNT]
import { createRequire } from "node:module";
import { pathToFileURL } from "node:url";

const require = createRequire(process.env.OMBRIX_PEERS_CACHE + "/");
const puppeteer = require("puppeteer-core");

const [job, page, countText] = process.argv.slice(2);
const count = Number(countText || "1");

const browser = await puppeteer.launch({
  executablePath: process.env.OMBRIX_CHROMIUM || "/usr/bin/chromium",
  headless: true,
  args: ["--no-sandbox", "--disable-gpu", "--no-first-run"],
});
try {
  const tab = await browser.newPage();
  const result = { console: [], errors: [], evaluations: [] };
  let allLogged;
  const logged = new Promise((resolve) => (allLogged = resolve));
  tab.on("console", (message) => {
    result.console.push(message.text());
    if (result.console.length === count) allLogged();
  });
  // An uncaught error with its call stack, as ombrix reports one with its frames.
  tab.on("pageerror", (error) => result.errors.push({ message: error.message, stack: error.stack }));
  await tab.goto(pathToFileURL(page).href, { waitUntil: "load" });
  if (job === "evaluations") {
    const start = performance.now();
    for (let i = 0; i < count; ++i) result.evaluations.push(await tab.evaluate("1 + " + i));
    result.eachMs = (performance.now() - start) / count;
  } else if (job === "errors") {
    result.evaluations.push(await tab.evaluate("document.title"));
  } else if (job === "console") {
    // The page logged while loading; the last events may still be on their way.
    await logged;
  }
  result.console = job === "console" ? result.console.length : result.console;
  process.stdout.write(JSON.stringify(result) + "\n");
} finally {
  await browser.close();
}
