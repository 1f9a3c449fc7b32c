// Reads every cell of a workbook with a peer library and prints one JSON line:
// {"seconds": s, "cells": n, "nonempty": n}. Run by tabulon_bench.py with the peers installed
// in bench/node_modules:
//     node bench/tabulon_peers.js sheetjs|exceljs <file.xlsx>
'use strict';

const [which, file] = process.argv.slice(2);

function report(start, cells, nonempty) {
    const seconds = Number(process.hrtime.bigint() - start) / 1e9;
    process.stdout.write(JSON.stringify({ seconds, cells, nonempty }) + '\n');
}

function isEmpty(value) {
    return value === undefined || value === null || value === '';
}

async function sheetjs() {
    const XLSX = require('xlsx');
    const start = process.hrtime.bigint();
    const book = XLSX.readFile(file);
    let cells = 0;
    let nonempty = 0;
    for (const name of book.SheetNames) {
        const sheet = book.Sheets[name];
        for (const key of Object.keys(sheet)) {
            if (key[0] === '!')
                continue;
            ++cells;
            if (!isEmpty(sheet[key].v))
                ++nonempty;
        }
    }
    report(start, cells, nonempty);
}

async function exceljs() {
    const ExcelJS = require('exceljs');
    const start = process.hrtime.bigint();
    const reader = new ExcelJS.stream.xlsx.WorkbookReader(file, {
        sharedStrings: 'cache', hyperlinks: 'ignore', styles: 'ignore', worksheets: 'emit',
    });
    let cells = 0;
    let nonempty = 0;
    for await (const sheet of reader) {
        for await (const row of sheet) {
            for (const value of row.values) { // sparse, from index 1
                if (value === undefined)
                    continue;
                ++cells;
                if (!isEmpty(value))
                    ++nonempty;
            }
        }
    }
    report(start, cells, nonempty);
}

({ sheetjs, exceljs })[which]().catch((error) => {
    process.stderr.write(String(error && error.stack || error) + '\n');
    process.exit(1);
});
