// The reference server for the chat socket's conformance tests, run under node:
//   node reference_server.js NODE_MODULES PORT PING_INTERVAL_MS PING_TIMEOUT_MS
// Its first line on standard output names its port; it ends when its standard input closes.
const modules = process.argv[2];
const { Server } = require(`${modules}/socket.io`);
const http = require('http');

const server = http.createServer();
const io = new Server(server, {
  path: '/chat/socket/',
  transports: ['polling'],
  allowUpgrades: false,
  pingInterval: Number(process.argv[4] || 25000),
  pingTimeout: Number(process.argv[5] || 20000),
});

io.use((socket, next) => {
  const key = socket.handshake.auth && socket.handshake.auth.apiKey;
  if (key === 'good-key') return next();
  next(new Error('Invalid authentication credentials'));
});

io.on('connection', (socket) => {
  socket.emit('requestInfo', { cid: socket.id });
  socket.on('echo', (arg) => socket.emit('echoed', arg));
  socket.on('ask', (arg, answer) => answer({ got: arg }));
  socket.on('askMe', () => socket.emit('question', { n: 7 }, (reply) => socket.emit('answered', reply)));
  socket.on('burst', (count) => {
    for (let i = 0; i < count; i += 1) socket.emit('seq', i);
  });
  socket.on('bye', () => socket.disconnect(true));
});

server.listen(Number(process.argv[3] || 0), '127.0.0.1', () => {
  process.stdout.write(`listening 127.0.0.1:${server.address().port}\n`);
});
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
