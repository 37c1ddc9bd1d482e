// The team chat spoken by the standard client library (npm "socket.io-client") against our
// services, over long-polling alone. Two members of one team, A and B, and a stranger C:
//   node chat_conformance.js URL KEY_A ID_A KEY_B ID_B KEY_C TEAM_ID
// Prints one line per check and ends with "N passed, N failed"; exits 1 when any failed.
'use strict';
const { io } = require('socket.io-client');

const [url, keyA, idA, keyB, idB, keyC, teamId] = process.argv.slice(2);
let passed = 0;
let failed = 0;
function check(name, ok, detail) {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok' : 'FAILED'} ${name}${ok || detail === undefined ? '' : ': ' + JSON.stringify(detail)}`);
}

function open(apiKey) {
  return io(url, {
    path: '/band/chat/socket/',
    transports: ['polling'],
    reconnection: false,
    forceNew: true,
    timeout: 5000,
    auth: apiKey === undefined ? undefined : { apiKey },
  });
}

function next(socket, event, ms = 5000) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no "${event}" within ${ms} ms`)), ms);
    socket.once(event, (...args) => {
      clearTimeout(timer);
      resolve(args);
    });
  });
}

// Nothing arrives of `event` within `ms`.
function silence(socket, event, ms = 600) {
  return new Promise((resolve) => {
    const seen = [];
    const listener = (value) => seen.push(value);
    socket.on(event, listener);
    setTimeout(() => {
      socket.off(event, listener);
      resolve(seen);
    }, ms);
  });
}

// The services ask right after the connect, so the listener is set before it.
async function identify(asked, socket, userId) {
  const [info] = await asked;
  check('the services ask who is there, with the connection id', typeof info.cid === 'string' && info.cid.length > 0, info);
  socket.emit('responseInfo', { userId });
}

async function main() {
  // No key, and a key that is not a session: both refused at the connect.
  for (const [name, key] of [['no key', undefined], ['a made-up key', 'f'.repeat(64)]]) {
    const stranger = open(key);
    const [error] = await next(stranger, 'connect_error');
    check(`a connect with ${name} is refused`, error.message === 'Invalid authentication credentials', error.message);
    stranger.close();
  }

  const a = open(keyA);
  const b = open(keyB);
  const c = open(keyC);
  const asked = [a, b, c].map((socket) => next(socket, 'requestInfo'));
  await Promise.all([next(a, 'connect'), next(b, 'connect'), next(c, 'connect')]);
  check('members connect over polling alone', a.io.engine.transport.name === 'polling' && a.connected && b.connected);
  await Promise.all([identify(asked[0], a, idA), identify(asked[1], b, idB), identify(asked[2], c, 'nobody')]);

  // Entering: members enter their team's room, a stranger does not.
  a.emit('enterTeamChat', { teamId, userId: idA, userName: 'A' });
  b.emit('enterTeamChat', { teamId, userId: idB, userName: 'B' });
  const [[enteredA], [enteredB]] = await Promise.all([next(a, 'enterTeamResult'), next(b, 'enterTeamResult')]);
  check('members enter their room', enteredA.result === true && enteredB.result === true, [enteredA, enteredB]);
  const strangerAck = await c.timeout(3000).emitWithAck('enterTeamChat', { teamId, userId: idA, userName: 'C' });
  check('a stranger naming a member is refused', strangerAck.result === 'failure', strangerAck);

  // A line to the room, acknowledged, reaches the other member whole and as typed.
  const text = '<b>bold</b> ' + 'x'.repeat(450 - 12);
  const heard = next(b, 'chat');
  const ack = await a.timeout(3000).emitWithAck('chat', {
    teamId, type: 'n', subType: '', userId: idA, userName: 'A', message: text,
  });
  check('a chat line is acknowledged', ack.result === 'success', ack);
  const [line] = await heard;
  check('the room hears the line whole, markup as typed', line.context === text && line.userId === idA && line.type === 'n', line);
  check('the line carries its id and time', typeof line._id === 'string' && !Number.isNaN(Date.parse(line.createdAt)), line);

  // Speaking as someone else, or past the bound, is refused and reaches nobody.
  const quiet = silence(b, 'chat');
  const spoofed = await a.timeout(3000).emitWithAck('chat', {
    teamId, type: 'n', subType: '', userId: idB, userName: 'B', message: 'not me',
  });
  check('a line in another member\'s name is refused', spoofed.result === 'failure', spoofed);
  const long = await a.timeout(3000).emitWithAck('chat', {
    teamId, type: 'n', subType: '', userId: idA, userName: 'A', message: 'y'.repeat(451),
  });
  check('a line of 451 characters is refused', long.result === 'failure', long);
  const invented = await a.timeout(3000).emitWithAck('chat', {
    teamId, type: 's', subType: 'kicked', userId: idA, userName: 'A', message: 'B was kicked',
  });
  check('a notice of a change that never happened is refused', invented.result === 'failure', invented);
  let deep = {};
  for (let i = 0; i < 100; i++) deep = { deep };
  // A line that would be taken but for a member nested 100 deep.
  const nested = await a.timeout(3000).emitWithAck('chat', {
    teamId, type: 'n', subType: '', userId: idA, userName: 'A', message: 'deep', deep,
  });
  check('an event nested past the services\' bound is refused', nested.result === 'failure', nested);
  check('refused lines reach nobody', (await quiet).length === 0);

  // The log holds the line.
  b.emit('chatlog', { teamId });
  const [log] = await next(b, 'chatlog');
  check('the chat log holds the line', Array.isArray(log) && log.some((entry) => entry.context === text), log);

  // Lives: B asks, A gives once; a second gift and B's gift to itself are "already sent".
  const requested = next(a, 'chat');
  b.emit('requestHeart', { teamId, type: 'h', requestUserId: idB, requestUserName: 'B', message: 'Lives please!' });
  const [request] = await requested;
  check('a lives request reaches the room', request.type === 'h' && request.userId === idB, request);
  const raisedA = next(a, 'raiseHeartCount');
  const raisedB = next(b, 'raiseHeartCount');
  const received = next(b, 'heartReceive');
  const gift = await a.timeout(3000).emitWithAck('sendHeart', {
    teamId, requestUserId: idB, senderUserId: idA, senderUserName: 'A', chatId: null,
  });
  check('a gift is acknowledged', gift.result === 'success', gift);
  const [[raise]] = await Promise.all([raisedA, raisedB]);
  check('the room hears the gift counted', raise.requestUserId === idB && raise.senderUserId === idA, raise);
  const [life] = await received;
  check('the asker, online, gets the life at once', typeof life.userName === 'string' && life.userName.length > 0, life);
  const again = await a.timeout(3000).emitWithAck('sendHeart', {
    teamId, requestUserId: idB, senderUserId: idA, senderUserName: 'A', chatId: null,
  });
  check('a second gift from one giver is "already sent"', again.result === 'failure' && again.reason === 'already sent', again);
  const own = await b.timeout(3000).emitWithAck('sendHeart', {
    teamId, requestUserId: idB, senderUserId: idB, senderUserName: 'B', chatId: null,
  });
  check('a gift to one\'s own request is "already sent"', own.result === 'failure' && own.reason === 'already sent', own);

  // Leaving the room answers, and a disconnect is heard by the services.
  b.emit('leaveTeamChat', { teamId, userId: idB, userName: 'B' });
  const [left] = await next(b, 'leaveTeamResult');
  check('leaving the room answers', left.result === true, left);
  for (const socket of [a, b, c]) socket.close();
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}

main().catch((error) => {
  console.log(`FAILED ${error.message}`);
  console.log(`${passed} passed, ${failed + 1} failed`);
  process.exit(1);
});
