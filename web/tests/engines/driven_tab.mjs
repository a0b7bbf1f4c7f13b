// What a tab does the same way in Playwright's and Puppeteer's page
// objects, which share these calls; each engine's file adds the rest.
export class DrivenTab {
  // `context` holds `page` alone; the page's requests and errors are kept
  // from before it loads.
  constructor(context, page) {
    Object.assign(this, { context, page, requests: [], errors: [] });
    page.on('request', (request) => this.requests.push(request.url()));
    page.on('pageerror', (error) => this.errors.push(error));
  }

  evaluate(fn, arg) { return this.page.evaluate(fn, arg); }
  async requestsMade() { return this.requests; }
  async errorsSeen() { return this.errors; }
  type(text) { return this.page.keyboard.type(text); }
  screenshot(path) { return this.page.screenshot({ path }); }
  async mouseClick(x, y) { await this.page.mouse.click(x, y); }
  async mouseDrag(from, to) {
    await this.page.mouse.move(...from);
    await this.page.mouse.down();
    await this.page.mouse.move(...to);
    await this.page.mouse.up();
  }
  async visitAnotherTab() {
    const other = await this.context.newPage();
    await other.bringToFront();
    await this.page.bringToFront();
    await other.close();
  }
  close() { return this.context.close(); }
}
