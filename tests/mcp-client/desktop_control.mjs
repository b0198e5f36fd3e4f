// Drives a running desktop program through `quodra-cli mcp --connect` with the MCP SDK's
// client: types a line at its command line, lists what the drawing holds and takes a
// screenshot of the window. Prints one JSON line with what it found.
import assert from 'node:assert/strict';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

const [cli, address] = process.argv.slice(2);
assert.ok(cli && address, 'usage: desktop_control.mjs QUODRA_CLI 127.0.0.1:PORT');

const client = new Client({ name: 'quodra-desktop-e2e', version: '1.0.0' });
await client.connect(new StdioClientTransport({
  command: cli, args: ['mcp', '--connect', address], env: { ...process.env }, stderr: 'inherit',
}));
try {
  const text = (r) => {
    assert.notEqual(r.isError, true, JSON.stringify(r.content));
    return JSON.parse(r.content[0].text);
  };
  const started = text(await client.callTool({ name: 'command_line', arguments: { text: 'line 0,0 100,100' } }));
  assert.equal(started.error, undefined, JSON.stringify(started));
  const ended = text(await client.callTool({ name: 'command_line', arguments: { text: '' } }));
  assert.equal(ended.running, null, JSON.stringify(ended));

  const drawing = text(await client.callTool({ name: 'inspect_drawing', arguments: {} }));
  const shot = text(await client.callTool({ name: 'screenshot', arguments: {} }));
  console.log(JSON.stringify({ counts: drawing.counts, screenshot: shot }));
} finally {
  await client.close();
}
