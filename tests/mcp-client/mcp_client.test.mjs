// Drives `quodra-cli mcp` with the MCP SDK's own client over standard input and output:
// the handshake, the two resources, a tool call, and the protocol errors.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { McpError, ResultSchema, isJSONRPCErrorResponse } from '@modelcontextprotocol/sdk/types.js';

const cli = process.env.QUODRA_CLI;
assert.ok(cli, 'QUODRA_CLI must name the built quodra-cli');

function transport(args = ['mcp']) {
  return new StdioClientTransport({ command: cli, args, stderr: 'pipe' });
}

// The SDK's transport without its client: raw messages out, each parsed reply in.
async function rawTransport() {
  const t = transport();
  const replies = [];
  const errors = [];
  let wake = null;
  t.onmessage = (m) => { replies.push(m); wake?.(); };
  t.onerror = (e) => { errors.push(e); wake?.(); };
  await t.start();
  const next = async () => {
    while (replies.length === 0 && errors.length === 0) await new Promise((r) => { wake = r; });
    return replies.length ? { reply: replies.shift() } : { error: errors.shift() };
  };
  return { t, next };
}

// Lines exactly as the program writes them, for replies the SDK's schema cannot hold
// (an id of null).
function rawLines(input, args = ['mcp']) {
  return new Promise((resolve, reject) => {
    const child = spawn(cli, args, { stdio: ['pipe', 'pipe', 'pipe'] });
    let out = '';
    let err = '';
    child.stdout.on('data', (d) => { out += d; });
    child.stderr.on('data', (d) => { err += d; });
    child.stdin.on('error', () => {});  // the program may end before reading its input
    child.on('error', reject);
    child.on('close', (code) => resolve({ code, lines: out.split('\n').filter((l) => l !== ''), err }));
    child.stdin.end(input);
  });
}

test('initialize, resources and a tool call through the SDK client', async () => {
  const client = new Client({ name: 'quodra-test', version: '1.0.0' });
  await client.connect(transport());
  try {
    assert.deepEqual(client.getServerVersion(), { name: 'quodra', title: 'Quodra', version: '1.0.12' });
    assert.match(client.getInstructions(), / Backend: headless Quodra session\.$/);
    assert.deepEqual(client.getServerCapabilities(), {
      resources: { listChanged: false }, tools: { listChanged: false },
    });

    const { resources } = await client.listResources();
    assert.deepEqual(resources.map((r) => [r.uri, r.name, r.mimeType]), [
      ['vantel://drawing', 'Active drawing', 'application/json'],
      ['vantel://commands', 'Command catalog', 'application/json'],
    ]);

    const commands = await client.readResource({ uri: 'vantel://commands' });
    assert.equal(commands.contents.length, 1);
    assert.equal(commands.contents[0].uri, 'vantel://commands');
    assert.equal(commands.contents[0].mimeType, 'application/json');
    const catalog = JSON.parse(commands.contents[0].text);
    assert.ok(Array.isArray(catalog) && catalog.length > 0);
    for (const key of ['aliases', 'enabled', 'id', 'interactive', 'label', 'menu', 'params', 'shortcut'])
      assert.ok(key in catalog[0], key);

    // The drawing resource is whatever drawing.inspect answers, or its error.
    try {
      const drawing = await client.readResource({ uri: 'vantel://drawing' });
      assert.equal(drawing.contents[0].uri, 'vantel://drawing');
      assert.equal(typeof JSON.parse(drawing.contents[0].text), 'object');
    } catch (e) {
      assert.ok(e instanceof McpError);
      assert.equal(e.code, -32603);
    }
    await assert.rejects(client.readResource({ uri: 'vantel://Drawing' }),
      (e) => e instanceof McpError && e.code === -32002 && /unknown resource `vantel:\/\/Drawing`/.test(e.message));

    const { tools } = await client.listTools();
    assert.equal(tools.length, 12);
    // The client reads the schemas, and a call that breaks one is refused as invalid params.
    assert.deepEqual(tools.find((t) => t.name === 'render').inputSchema.properties.width, { minimum: 16, type: 'integer' });
    await assert.rejects(client.callTool({ name: 'render', arguments: { width: 8 } }),
      (e) => e instanceof McpError && e.code === -32602 &&
        e.message.includes('`width` of `render` must match {"minimum":16,"type":"integer"}'));
    const render = await client.callTool({ name: 'render', arguments: { width: 64, height: 48 } });
    assert.equal(render.content[0].type, 'image');
    assert.equal(render.content[0].mimeType, 'image/png');
    assert.equal(Buffer.from(render.content[0].data, 'base64').subarray(1, 4).toString(), 'PNG');
    const failed = await client.callTool({ name: 'execute', arguments: { command: 'nosuchcommand' } });
    assert.equal(failed.isError, true);
    assert.equal(failed.content[0].text, 'unknown command `nosuchcommand`');

    await assert.rejects(client.request({ method: 'no/such' }, ResultSchema),
      (e) => e instanceof McpError && e.code === -32601 && /method `no\/such` not found/.test(e.message));
  } finally {
    await client.close();
  }
});

test('missing method, batches and any id', async () => {
  const { t, next } = await rawTransport();
  try {
    await t.send({ jsonrpc: '2.0', id: 7 });
    const missing = await next();
    assert.ok(isJSONRPCErrorResponse(missing.reply));
    assert.deepEqual(missing.reply, { error: { code: -32600, message: 'missing `method`' }, id: 7, jsonrpc: '2.0' });

    await t.send({ jsonrpc: '2.0', id: 8, method: 'nope' });
    assert.deepEqual((await next()).reply, { error: { code: -32601, message: 'method `nope` not found' }, id: 8, jsonrpc: '2.0' });

    // The empty batch is answered with the id null that JSON-RPC prescribes; the SDK's
    // schema refuses that id, so the transport reports it and carries on.
    await t.send([]);
    assert.ok((await next()).error);
    await t.send({ jsonrpc: '2.0', id: 9, method: 'ping' });
    assert.deepEqual((await next()).reply, { id: 9, jsonrpc: '2.0', result: {} });
  } finally {
    await t.close();
  }

  const { code, lines } = await rawLines([
    '[{"jsonrpc":"2.0","id":1,"method":"ping"}]', '{"id":1}', '', '{"jsonrpc":"2.0","method":"notifications/initialized"}',
    '{"id":6,"method":"ping"}', '{"jsonrpc":"2.0","id":null,"method":"ping"}', '{"jsonrpc":"2.0","id":1.5,"method":"ping"}',
  ].join('\n') + '\n');
  assert.equal(code, 0);
  assert.deepEqual(lines, [
    '[{"id":1,"jsonrpc":"2.0","result":{}}]',
    '{"error":{"code":-32600,"message":"missing `method`"},"id":1,"jsonrpc":"2.0"}',
    '{"id":6,"jsonrpc":"2.0","result":{}}',
    '{"id":null,"jsonrpc":"2.0","result":{}}',
    '{"id":1.5,"jsonrpc":"2.0","result":{}}',
  ]);
});

test('an empty input ends at once with status 0', async () => {
  const { code, lines } = await rawLines('');
  assert.deepEqual({ code, lines }, { code: 0, lines: [] });
});

// Port 1 on 127.0.0.1: nothing of ours listens there.
test('a bridge to a desktop program that is not running', async () => {
  const now = await rawLines('{"jsonrpc":"2.0","id":1,"method":"ping"}\n', ['mcp', '--connect', '127.0.0.1:1']);
  assert.equal(now.code, 1);
  assert.deepEqual(now.lines, []);
  assert.match(now.err, /cannot connect to 127\.0\.0\.1:1: /);

  const client = new Client({ name: 'quodra-test', version: '1.0.0' });
  await client.connect(transport(['mcp', '--connect', '127.0.0.1:1', '--lazy']));
  try {
    assert.match(client.getInstructions(), / Backend: connected to Quodra at 127\.0\.0\.1:1\.$/);
    assert.equal((await client.listTools()).tools.length, 15);
    const r = await client.callTool({ name: 'execute', arguments: { command: 'line' } });
    assert.equal(r.isError, true);
    assert.match(r.content[0].text, /^Quodra at 127\.0\.0\.1:1: Quodra is not answering at 127\.0\.0\.1:1 \(/);
    await assert.rejects(client.readResource({ uri: 'vantel://drawing' }), (e) => e instanceof McpError && e.code === -32603);
  } finally {
    await client.close();
  }

  const remote = await rawLines('', ['mcp', '--connect', '192.168.1.5:7979']);
  assert.equal(remote.code, 1);
  assert.match(remote.err, /192\.168\.1\.5:7979 is not on this computer/);
});
