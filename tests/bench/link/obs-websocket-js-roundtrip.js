// Round trips of obs-websocket-js 4.x against an obs-websocket 4.x server, for the link
// benchmark: node obs-websocket-js-roundtrip.js PORT COUNT
// Prints {"roundTrips":COUNT,"nanoseconds":N} for the timed round trips (after a warm-up).
'use strict';
const OBSWebSocket = require('obs-websocket-js');

async function main() {
    const port = Number(process.argv[2]);
    const count = Number(process.argv[3]);
    const obs = new OBSWebSocket();
    await obs.connect({address: `127.0.0.1:${port}`});
    for (let i = 0; i < 2000; ++i) await obs.send('GetStreamingStatus');
    const start = process.hrtime.bigint();
    for (let i = 0; i < count; ++i) await obs.send('GetStreamingStatus');
    const nanoseconds = Number(process.hrtime.bigint() - start);
    process.stdout.write(JSON.stringify({roundTrips: count, nanoseconds}) + '\n');
    obs.disconnect();
}

main().catch((error) => {
    process.stderr.write(`obs-websocket-js round trips failed: ${error && (error.error || error.message || error)}\n`);
    process.exit(1);
});
