// WebKitGTK's MiniBrowser for the robot, through WebKitWebDriver and plain
// WebDriver, behind the few calls of puppeteer's browser and page that
// robot.mjs makes. WebKitGTK's WebDriver has no CDP or BiDi: the page's
// console is read from the page itself. After each load a hook keeps what
// the page writes with console.info (its exact times), and
// pollConsole() hands the new lines to the 'console' listeners.
import { startWebKit, until } from '../../tests/web/game.mjs';

const KEEP_CONSOLE = `
  if (!window.zapwitConsole) {
    window.zapwitConsole = [];
    const info = console.info;
    console.info = function (...parts) {
      window.zapwitConsole.push(parts.join(' '));
      return info.apply(console, parts);
    };
  }`;

class Page {
  constructor(driver, patience) {
    this.driver = driver;
    this.patience = patience;
    this.listeners = new Set();
    this.read = 0;
    // MiniBrowser under automation puts this before the page's title.
    this.titlePrefix = '[Automation] ';
  }

  on(event, listener) {
    if (event === 'console') this.listeners.add(listener);
  }

  off(event, listener) {
    this.listeners.delete(listener);
  }

  async goto(url) {
    await this.driver.get(url);
    await this.driver.executeScript(KEEP_CONSOLE);
    this.read = 0;
  }

  // `script` run in the page with `args`; its promise, if it returns one,
  // resolved. (Written into the script's text: the page's policy allows
  // no eval of its own.)
  async evaluate(script, ...args) {
    const answer = await this.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       Promise.resolve((${script.toString()})(...[...arguments].slice(0, -1)))
         .then((value) => done({ value }), (error) => done({ error: String(error) }));`,
      ...args,
    );
    if (answer?.error) throw new Error(answer.error);
    return answer?.value;
  }

  async waitForFunction(script) {
    if (!(await until(() => this.evaluate(script)))) {
      throw new Error(`nothing after ${this.patience} ms: ${script}`);
    }
  }

  // The robot gives the window the keyboard on the X server; there is no
  // tab to bring forward.
  async bringToFront() {}

  async pollConsole() {
    const lines = (await this.driver.executeScript('return window.zapwitConsole ?? []')).slice(this.read);
    this.read += lines.length;
    for (const text of lines) for (const listener of this.listeners) listener({ text: () => text });
  }
}

// Starts WebKitWebDriver and MiniBrowser; resolves with an object with
// puppeteer's version(), pages() and close().
export async function launchWebKit(patience) {
  const { driver, stop } = await startWebKit(patience, { width: 800, height: 700 });
  const capabilities = await driver.getCapabilities();
  const page = new Page(driver, patience);
  return {
    version: async () => `MiniBrowser (WebKitGTK ${capabilities.get('browserVersion')})`,
    pages: async () => [page],
    close: stop,
  };
}
