-- The two tables Tabulon keeps in every database (SQLite).
-- Declared types are chosen so that Qt reads them with the right type
-- (BOOLEAN -> bool, DOUBLE -> double) and the per-connection
-- INFORMATION_SCHEMA reports them as SQL Server does (bit, float, int).
-- Databases Tabulon creates keep their journal in WAL mode (it stays with the
-- file): one-row posts are fast and readers never wait for a writer.
PRAGMA journal_mode=WAL;
CREATE TABLE ParaReportSystem (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Nom VARCHAR(20),
  Titre VARCHAR(60),
  Titrenlig INTEGER,
  PageTitre VARCHAR(60),
  Premier_fi VARCHAR(20),
  second_fi VARCHAR(20),
  trois_fi VARCHAR(20),
  Select_ VARCHAR(200),
  from_ VARCHAR(200),
  Where_ VARCHAR(200),
  GroupBy_ VARCHAR(200),
  OrderBy_ VARCHAR(200),
  MargeG DOUBLE,
  MargeD DOUBLE,
  MargeH DOUBLE,
  Portrait BOOLEAN,
  Grille BOOLEAN,
  LigneWrap BOOLEAN,
  PoliceName VARCHAR(20),
  PoliceTail INTEGER,
  Expression VARCHAR(100),
  NewPage BOOLEAN,
  ListeChamp VARCHAR(300),
  ListeTaill VARCHAR(80),
  ListePosit VARCHAR(80),
  ListeForma VARCHAR(80)
);

CREATE TABLE ParaMPD (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Nom_table VARCHAR(30),
  Field_name VARCHAR(30),
  Field_type VARCHAR(1),
  Field_len INTEGER,
  Field_dec INTEGER,
  Icone INTEGER,
  Description VARCHAR(30),
  Titre VARCHAR(20),
  Selection BOOLEAN,
  Visualisation BOOLEAN,
  Type_selection VARCHAR(1),
  Defaut BOOLEAN,
  Currency BOOLEAN,
  Ordre INTEGER
);
