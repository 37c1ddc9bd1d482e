// The rules the team chat holds, played by standard clients (npm "socket.io-client") and the
// team routes over HTTP: a creator's own join notice, lives kept for an absent player and handed over once, a request that
// closes at its fifth giver, kicks, a private team's applicant, deletions, and connections that
// end with their session or account. The services run with a short heartbeat and the
// developer routes:
//   node chat_rules.js URL
// Prints one line per check and ends with "N passed, N failed"; exits 1 when any failed.
'use strict';
const { io } = require('socket.io-client');

const [url] = process.argv.slice(2);
let passed = 0;
let failed = 0;
function check(name, ok, detail) {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok' : 'FAILED'} ${name}${ok || detail === undefined ? '' : ': ' + JSON.stringify(detail)}`);
}

async function rest(path, body, key) {
  const headers = { 'Content-Type': 'application/json' };
  if (key) headers.apikey = key;
  const answer = await fetch(url + path, { method: 'POST', headers, body: JSON.stringify(body ?? {}) });
  return answer.json();
}

async function player(name) {
  const account = await rest('/orlim/login/CreateId');
  return { id: account.userId, key: account.session, name };
}

async function team(leader, name, type) {
  const made = await rest('/band/teams/create', {
    userName: leader.name, country: 'US', name, description: '', type, requiredLevel: 0, score1: 1, score2: 0, metaData: {},
  }, leader.key);
  return made.teamId;
}

async function join(member, teamId) {
  return rest('/band/teams/members/create', { teamId, name: member.name, score1: 1, score2: 0 }, member.key);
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

function collect(socket, event) {
  const seen = [];
  socket.on(event, (value) => seen.push(value));
  return seen;
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A member connected and identified, in their team's room when `teamId` is given.
async function connect(member, teamId) {
  const socket = io(url, {
    path: '/band/chat/socket/', transports: ['polling'], reconnection: false, forceNew: true, auth: { apiKey: member.key },
  });
  const asked = next(socket, 'requestInfo');
  await asked;
  socket.emit('responseInfo', { userId: member.id });
  if (teamId) {
    const entered = await socket.timeout(3000).emitWithAck('enterTeamChat', { teamId, userId: member.id, userName: member.name });
    if (entered.result !== 'success') throw new Error(`${member.name} could not enter: ${JSON.stringify(entered)}`);
  }
  return socket;
}

function say(socket, event, payload) {
  return socket.timeout(3000).emitWithAck(event, payload);
}

async function lives(teamId, a, b, others) {
  // B asks, goes away; A gives: the life waits for B and is handed over once.
  let sa = await connect(a, teamId);
  let sb = await connect(b, teamId);
  await say(sb, 'requestHeart', { teamId, type: 'h', requestUserId: b.id, requestUserName: b.name, message: 'Lives!' });
  const tooSoon = await say(sb, 'requestHeart', { teamId, type: 'h', requestUserId: b.id, requestUserName: b.name, message: 'More!' });
  check('lives are asked for once in four hours', tooSoon.result === 'failure', tooSoon);
  sb.close();
  await pause(200);
  const gift = await say(sa, 'sendHeart', { teamId, requestUserId: b.id, senderUserId: a.id, senderUserName: a.name, chatId: null });
  check('a gift to an absent asker is taken', gift.result === 'success', gift);
  sb = await connect(b, teamId);
  sb.emit('checkHeartMessage', { userId: b.id });
  const [kept] = await next(sb, 'heartMessage');
  check('the absent asker finds the life on return', Array.isArray(kept) && kept.length === 1 && kept[0].userId === a.id && kept[0].senderName === a.name, kept);
  sb.emit('heartMessageReceive', { userId: b.id });
  await pause(200);
  sb.emit('checkHeartMessage', { userId: b.id });
  const [after] = await next(sb, 'heartMessage');
  check('a life acknowledged is not handed over again', Array.isArray(after) && after.length === 0, after);
  const spoofed = await say(sb, 'checkHeartMessage', { userId: a.id });
  check('asking for another player\'s lives is refused', spoofed.result === 'failure', spoofed);

  // Four more givers close the request; a sixth finds it closed, and the log leaves it out.
  const givers = [];
  for (const other of others) givers.push(await connect(other, teamId));
  const outcomes = [];
  for (let i = 0; i < givers.length; i++) {
    outcomes.push((await say(givers[i], 'sendHeart', {
      teamId, requestUserId: b.id, senderUserId: others[i].id, senderUserName: others[i].name, chatId: null,
    })).result);
  }
  check('four more givers count, a fifth after them finds the request closed',
    JSON.stringify(outcomes) === JSON.stringify(['success', 'success', 'success', 'success', 'failure']), outcomes);
  sa.emit('chatlog', { teamId });
  const [log] = await next(sa, 'chatlog');
  check('a closed lives request leaves the log', log.every((line) => line.type !== 'h'), log);
  const me = await rest('/band/teams/members/read', {}, a.key);
  check('the giver\'s help count is the services\' count', me.member.metaData.helpCount === '1', me.member);
  await rest('/developer/AdvanceClock', { seconds: 240 * 60 });
  const later = await say(sb, 'requestHeart', { teamId, type: 'h', requestUserId: b.id, requestUserName: b.name, message: 'Lives again!' });
  check('four hours later lives may be asked for again', later.result === 'success', later);
  for (const socket of [sa, sb, ...givers]) socket.close();
}

async function kicks(teamId, a, b, k) {
  const sa = await connect(a, teamId);
  const sb = await connect(b, teamId);
  const sk = await connect(k, teamId);
  // A promotion made over the team routes is told in the room by the services.
  const told = next(sb, 'chat');
  const promoted = await rest('/band/teams/members/updateRank', { targetUserId: b.id, teamId, rank: 'Co-Leader' }, a.key);
  const [promotion] = await told;
  check('a promotion is told in the room', promoted.result === 'success' && promotion.type === 's' &&
    promotion.subType === 'promote' && promotion.userId === b.id, promotion);
  const demotion = next(sb, 'chat');
  await rest('/band/teams/members/updateRank', { targetUserId: b.id, teamId, rank: 'Member' }, a.key);
  const [demoted] = await demotion;
  check('a demotion is told in the room', demoted.subType === 'demote' && demoted.userId === b.id, demoted);
  const heardByB = collect(sb, 'kick');
  const kicked = next(sk, 'kick');
  const answer = await rest('/band/teams/members/delete', { targetUserId: k.id, teamId, deleteType: 'Kick' }, a.key);
  check('the leader kicks over the team routes', answer.result === 'success', answer);
  const [notice] = await kicked;
  check('the kicked player hears the kick at once', notice.userId === k.id, notice);
  const late = await say(sk, 'chat', { teamId, type: 'n', subType: '', userId: k.id, userName: k.name, message: 'still here?' });
  check('a kicked player cannot speak in the room', late.result === 'failure', late);
  const reenter = await say(sk, 'enterTeamChat', { teamId, userId: k.id, userName: k.name });
  check('a kicked player cannot enter again', reenter.result === 'failure', reenter);
  const relay = await say(sa, 'kick', { teamId, userId: k.id });
  const forged = await say(sb, 'kick', { teamId, userId: a.id });
  check('only a leader relays a kick, and only of a kicked player', relay.result === 'success' && forged.result === 'failure', [relay, forged]);
  const first = await say(sa, 'chat', { teamId, type: 's', subType: 'kicked', userId: a.id, userName: a.name, message: 'K was kicked' });
  const second = await say(sa, 'chat', { teamId, type: 's', subType: 'kicked', userId: a.id, userName: a.name, message: 'K was kicked' });
  check('the kick notice is posted once', first.result === 'success' && second.result === 'failure', [first, second]);
  await pause(200);
  check('the room hears the relayed kick', heardByB.length === 1 && heardByB[0].userId === k.id, heardByB);

  // Deleting: a member deletes their own lines, the leader anyone's.
  const heard = next(sb, 'chat');
  await say(sa, 'chat', { teamId, type: 'n', subType: '', userId: a.id, userName: a.name, message: 'mine' });
  const [line] = await heard;
  const byMember = await say(sb, 'deleteChat', { teamId, chatId: line._id });
  const gone = next(sb, 'deleteChat');
  const byWriter = await say(sa, 'deleteChat', { teamId, chatId: line._id });
  const [deletion] = await gone;
  check('a line is deleted by its writer, not by another member',
    byMember.result === 'failure' && byWriter.result === 'success' && deletion.chatId === line._id, [byMember, byWriter]);
  for (const socket of [sa, sb, sk]) socket.close();
}

async function privateTeam(l, w) {
  const teamId = await team(l, 'Closed Door', 'Private');
  const asked = await join(w, teamId);
  check('asking a private team is taken', asked.result === 'success', asked);
  const sl = await connect(l, teamId);
  const sw = await connect(w, teamId);
  const waiterHeard = collect(sw, 'chat');
  const requestHeard = next(sl, 'chat');
  const request = await say(sw, 'chat', { teamId, type: 'j', subType: '', userId: w.id, userName: w.name, message: 'Let me in' });
  const [line] = await requestHeard;
  check('the applicant\'s join request reaches the leader', request.result === 'success' && line.type === 'j' && line.userId === w.id, line);
  const chatter = await say(sw, 'chat', { teamId, type: 'n', subType: '', userId: w.id, userName: w.name, message: 'hello' });
  check('an applicant cannot chat in the team', chatter.result === 'failure', chatter);
  await say(sl, 'chat', { teamId, type: 'n', subType: '', userId: l.id, userName: l.name, message: 'members only' });
  sl.emit('chatlog', { teamId });
  const premature = await say(sl, 'chat', { teamId, type: 's', subType: 'accept', userId: w.id, userName: w.name, message: 'W is in' });
  check('an acceptance notice before the acceptance is refused', premature.result === 'failure', premature);
  const accepted = await rest('/band/teams/members/updateRank', { targetUserId: w.id, teamId, rank: 'Member' }, l.key);
  check('the leader accepts over the team routes', accepted.result === 'success', accepted);
  const invited = next(sw, 'chat');
  const notice = await say(sl, 'chat', { teamId, type: 's', subType: 'accept', userId: w.id, userName: w.name, message: 'W is in' });
  const [invitation] = await invited;
  check('the acceptance notice reaches the waiting player in their name',
    notice.result === 'success' && invitation.type === 's' && invitation.userId === w.id && invitation.subType === 'accept', invitation);
  check('the waiting player heard nothing of the team\'s own chat', waiterHeard.every((entry) => entry.type !== 'n'), waiterHeard);
  const answer = await say(sl, 'joinPrivateTeamResult', { teamId, result: true, requestUserId: w.id });
  const wrong = await say(sl, 'joinPrivateTeamResult', { teamId, result: false, requestUserId: w.id });
  check('the join answer must match the membership', answer.result === 'success' && wrong.result === 'failure', [answer, wrong]);
  sl.close();
  sw.close();
}

// The creator tells of their own joining once, as any member who joins does.
async function creatorsJoin(l) {
  const teamId = await team(l, 'Fresh Room', 'Open');
  const sl = await connect(l, teamId);
  const notice = { teamId, type: 's', subType: 'join', userId: l.id, userName: l.name, message: 'L joined the team!' };
  const first = await say(sl, 'chat', notice);
  const second = await say(sl, 'chat', notice);
  check('the creator\'s join notice is posted once', first.result === 'success' && second.result === 'failure', [first, second]);
  sl.close();
}

async function endings(teamId, b, g) {
  const sb = await connect(b, teamId);
  const sg = await connect(g, teamId);
  const endedB = next(sb, 'disconnect', 5000);
  await rest('/developer/RevokeSessions', { userId: b.id });
  const [reasonB] = await endedB;
  check('a revoked session ends its connection', reasonB === 'io server disconnect', reasonB);
  const endedG = next(sg, 'disconnect', 5000);
  await rest('/orlim/login/DeleteId', {}, g.key);
  const [reasonG] = await endedG;
  check('a deleted account ends its connection', reasonG === 'io server disconnect', reasonG);
}

async function main() {
  const [a, b, k, g1, g2, g3, g4, l, w] = await Promise.all(
    ['A', 'B', 'K', 'G1', 'G2', 'G3', 'G4', 'L', 'W'].map((name) => player(name)));
  const teamId = await team(a, 'Open Room', 'Open');
  for (const member of [b, k, g1, g2, g3, g4]) await join(member, teamId);
  await lives(teamId, a, b, [k, g1, g2, g3, g4]);
  await kicks(teamId, a, b, k);
  await privateTeam(l, w);
  await creatorsJoin(await player('N'));
  await endings(teamId, b, g1);
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}

main().catch((error) => {
  console.log(`FAILED ${error.message}`);
  console.log(`${passed} passed, ${failed + 1} failed`);
  process.exit(1);
});
