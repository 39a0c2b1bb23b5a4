// Runs the Khronos glTF validator over .glb files and prints one line a file:
//   report <errors> <warnings> <infos> <hints> <file>
// followed by one "issue" line for each error and warning; "failed <file> ..."
// when the validator could not run. Usage: node glb_validate.js VALIDATOR_DIR FILE...
'use strict';
const fs = require('fs');
const path = require('path');

const validator = require(path.join(process.argv[2], 'node_modules', 'gltf-validator'));

async function main() {
  for (const file of process.argv.slice(3)) {
    try {
      const bytes = new Uint8Array(fs.readFileSync(file));
      const report = await validator.validateBytes(bytes, {
        uri: path.basename(file),
        maxIssues: 0,
        // A .glb is self-contained: any outside file it asks for is a fault.
        externalResourceFunction: (uri) => Promise.reject(new Error('outside resource ' + uri)),
      });
      const i = report.issues;
      console.log(`report ${i.numErrors} ${i.numWarnings} ${i.numInfos} ${i.numHints} ${file}`);
      for (const m of i.messages)
        if (m.severity <= 1) console.log(`issue ${m.code} ${m.pointer || ''} ${m.message}`);
    } catch (e) {
      console.log(`failed ${file} ${String(e).replace(/\n/g, ' | ')}`);
    }
  }
}

main();
