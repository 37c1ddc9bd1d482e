// One member's line, said before the services stop and read back from the chat log after they
// start again:
//   node chat_log.js say|read URL KEY USER_ID TEAM_ID TEXT
// Prints "1 passed, 0 failed" when the line was taken (say) or is in the log (read).
'use strict';
const { io } = require('socket.io-client');

const [mode, url, apiKey, userId, teamId, text] = process.argv.slice(2);

function finish(ok, detail) {
  console.log(`${ok ? 'ok' : 'FAILED'} ${mode}${ok ? '' : ': ' + JSON.stringify(detail)}`);
  console.log(ok ? '1 passed, 0 failed' : '0 passed, 1 failed');
  process.exit(ok ? 0 : 1);
}

const socket = io(url, { path: '/band/chat/socket/', transports: ['polling'], reconnection: false, auth: { apiKey } });
setTimeout(() => finish(false, 'no answer within 10 s'), 10000);
socket.on('connect_error', (error) => finish(false, error.message));
socket.on('requestInfo', async () => {
  socket.emit('responseInfo', { userId });
  const entered = await socket.timeout(3000).emitWithAck('enterTeamChat', { teamId, userId, userName: 'A' });
  if (entered.result !== 'success') finish(false, entered);
  if (mode === 'say') {
    const said = await socket.timeout(3000).emitWithAck('chat', { teamId, type: 'n', subType: '', userId, userName: 'A', message: text });
    finish(said.result === 'success', said);
  }
  socket.once('chatlog', (lines) => finish(lines.some((line) => line.context === text), lines));
  socket.emit('chatlog', { teamId });
});
