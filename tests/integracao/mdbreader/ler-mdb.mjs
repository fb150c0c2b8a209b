// Prints every user table of an Access file as JSON, read by the npm package mdb-reader: the
// tests' second reader, independent of libmdb. Date-times come back as days since 30/12/1899.
//   node ler-mdb.mjs <folder holding node_modules> <file>
import { readFileSync } from "fs";
import { pathToFileURL } from "url";
import path from "path";

const [pasta, arquivo] = process.argv.slice(2);
const modulo = pathToFileURL(path.join(pasta, "node_modules", "mdb-reader", "lib", "node", "index.js")).href;
const { default: MDBReader } = await import(modulo);
try {
    const leitor = new MDBReader(readFileSync(arquivo));
    // A file that claims a password would stop Access asking for it.
    if (leitor.getPassword() !== null) {
        throw new Error("o arquivo pede uma senha");
    }
    const saida = {};
    for (const nome of leitor.getTableNames()) {
        const tabela = leitor.getTable(nome);
        const colunas = tabela.getColumns();
        const linhas = tabela.getData().map((linha) =>
            colunas.map((c) => {
                const v = linha[c.name];
                return v instanceof Date ? v.getTime() / 86400000 + 25569 : v;
            }));
        saida[nome] = { colunas: colunas.map((c) => [c.name, c.type, c.size]), linhas, total: tabela.rowCount };
    }
    process.stdout.write(JSON.stringify(saida));
} catch (e) {
    process.stdout.write(JSON.stringify({ erro: String(e && e.message ? e.message : e) }));
}
