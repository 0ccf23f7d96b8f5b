'use strict';
// Runs the outside optimiser igc-xc-score (through its documented library
// interface) on one IGC file once per XContest rule alone, so that each of
// its distances can be set beside the same rule's here.  Prints one line
// per rule: code, name, distance in km, score, milliseconds, "optimal".
//
//   node igc-xc-score-rules.js FILE.igc    (NODE_PATH: its node_modules)

const fs = require('fs');
const IGCParser = require('igc-parser');
const { solver, scoringRules } = require('igc-xc-score');

const flight = IGCParser.parse(fs.readFileSync(process.argv[2], 'utf8'), { lenient: true });
for (const rule of scoringRules.XContest) {
  const start = process.hrtime.bigint();
  const run = solver(flight, [rule]);
  let step = run.next();
  while (!step.done)
    step = run.next();
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  const result = step.value;
  const km = result.scoreInfo ? result.scoreInfo.distance : 0;
  console.log([rule.code, rule.name, km.toFixed(2), (result.score || 0).toFixed(2),
               ms.toFixed(1), result.optimal ? 'optimal' : ''].join('\t'));
}
