// Unpacks WOFF (1.0) font files into the TrueType or OpenType files they were made from, once, at setup
// time: the program then loads fonts that need no unpacking at every start. Each FILE.woff becomes
// FILE.ttf (or FILE.otf for CFF outlines) beside it, and the .woff goes. Files that are no WOFF, or
// whose tables do not unpack to their stated length, are left as they are and reported.
//   node scripts/woff_to_sfnt.js FILE.woff...
"use strict";
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");

function unpack(woff) {
    if (woff.length < 44 || woff.readUInt32BE(0) !== 0x774f4646) // "wOFF"
        throw new Error("not a WOFF file");
    const flavor = woff.readUInt32BE(4);
    const numTables = woff.readUInt16BE(12);
    if (44 + 20 * numTables > woff.length)
        throw new Error("table directory runs past the file");
    const tables = [];
    for (let i = 0; i < numTables; i++) {
        const at = 44 + 20 * i;
        const t = {
            tag: woff.readUInt32BE(at),
            offset: woff.readUInt32BE(at + 4),
            compLength: woff.readUInt32BE(at + 8),
            origLength: woff.readUInt32BE(at + 12),
            checksum: woff.readUInt32BE(at + 16),
        };
        if (t.offset + t.compLength > woff.length)
            throw new Error("a table runs past the file");
        const stored = woff.subarray(t.offset, t.offset + t.compLength);
        t.data = t.compLength < t.origLength ? zlib.inflateSync(stored) : Buffer.from(stored);
        if (t.data.length !== t.origLength)
            throw new Error("a table unpacks to another length than stated");
        tables.push(t);
    }
    // The sfnt directory lists tables by tag; their data follows in the same order, each 4-aligned.
    tables.sort((a, b) => a.tag - b.tag);
    let entrySelector = 0;
    while (2 << entrySelector <= numTables)
        entrySelector++;
    const searchRange = 16 << entrySelector;
    let size = 12 + 16 * numTables;
    for (const t of tables)
        size += (t.origLength + 3) & ~3;
    const out = Buffer.alloc(size);
    out.writeUInt32BE(flavor, 0);
    out.writeUInt16BE(numTables, 4);
    out.writeUInt16BE(searchRange, 6);
    out.writeUInt16BE(entrySelector, 8);
    out.writeUInt16BE(numTables * 16 - searchRange, 10);
    let offset = 12 + 16 * numTables;
    tables.forEach((t, i) => {
        const at = 12 + 16 * i;
        out.writeUInt32BE(t.tag, at);
        out.writeUInt32BE(t.checksum, at + 4);
        out.writeUInt32BE(offset, at + 8);
        out.writeUInt32BE(t.origLength, at + 12);
        t.data.copy(out, offset);
        offset += (t.origLength + 3) & ~3;
    });
    return { sfnt: out, cff: flavor === 0x4f54544f }; // "OTTO"
}

let failed = 0;
for (const file of process.argv.slice(2)) {
    try {
        const { sfnt, cff } = unpack(fs.readFileSync(file));
        const target = path.join(path.dirname(file), path.basename(file, ".woff") + (cff ? ".otf" : ".ttf"));
        fs.writeFileSync(target + ".part", sfnt);
        fs.renameSync(target + ".part", target);
        fs.unlinkSync(file);
    } catch (e) {
        console.error(`woff_to_sfnt: ${file}: ${e.message}`);
        failed++;
    }
}
process.exit(failed ? 1 : 0);
