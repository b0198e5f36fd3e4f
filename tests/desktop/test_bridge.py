"""quodra-cli's MCP server bridges to the running desktop program over its control
channel: an MCP client sees the drawing the desktop program has open."""
import json
import subprocess
import sys

from desktop_harness import Desktop, run

CLI = sys.argv[2] if len(sys.argv) > 2 else None


def test_mcp_bridge_reaches_the_open_drawing(program):
    d = Desktop(program, ["--sample"])
    try:
        d.window()
        d.call("ping")  # the token file is there
        mcp = subprocess.Popen([CLI, "mcp", "--connect", f"127.0.0.1:{d.port}"], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=d.env)

        def rpc(i, method, params):
            mcp.stdin.write(json.dumps({"jsonrpc": "2.0", "id": i, "method": method, "params": params}) + "\n")
            mcp.stdin.flush()
            return json.loads(mcp.stdout.readline())

        try:
            rpc(1, "initialize", {"protocolVersion": "2024-11-05", "capabilities": {},
                                  "clientInfo": {"name": "e2e", "version": "1"}})
            mcp.stdin.write(json.dumps({"jsonrpc": "2.0", "method": "notifications/initialized"}) + "\n")
            answer = rpc(2, "tools/call", {"name": "inspect_drawing", "arguments": {}})
            summary = json.loads(answer["result"]["content"][0]["text"])
            assert summary["counts"]["Circle"] == 7, summary["counts"]
        finally:
            mcp.stdin.close()
            mcp.wait(10)
    finally:
        d.cleanup()


if __name__ == "__main__":
    run([test_mcp_bridge_reaches_the_open_drawing])
