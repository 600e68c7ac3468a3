-- Demo database (SQLite): French user tables, a view, report definitions and
-- their dictionary entries. Run after sql/sqlite/tables.sql. Rows are
-- generated deterministically, so every run gives the same database.

CREATE TABLE villes (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Nom VARCHAR(30),
  CodePostal CHAR(5),
  Departement VARCHAR(30),
  Population INTEGER
);

INSERT INTO villes (Nom, CodePostal, Departement, Population) VALUES
  ('Paris', '75001', 'Paris', 2133111),
  ('Lyon', '69001', 'Rhône', 522250),
  ('Marseille', '13001', 'Bouches-du-Rhône', 873076),
  ('Toulouse', '31000', 'Haute-Garonne', 504078),
  ('Nantes', '44000', 'Loire-Atlantique', 320732),
  ('Bordeaux', '33000', 'Gironde', 260958),
  ('Lille', '59000', 'Nord', 236234),
  ('Strasbourg', '67000', 'Bas-Rhin', 291313),
  ('Rennes', '35000', 'Ille-et-Vilaine', 222485),
  ('Montpellier', '34000', 'Hérault', 302454),
  ('Grenoble', '38000', 'Isère', 156389),
  ('Saint-Étienne', '42000', 'Loire', 173089);

CREATE TABLE clients (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Nom VARCHAR(40),
  Prenom VARCHAR(30),
  Ville VARCHAR(30),
  CodePostal CHAR(5),
  Email VARCHAR(60),
  Actif BOOLEAN,
  DateCreation DATETIME,
  Solde DECIMAL(10,2),
  Remarques TEXT
);

WITH RECURSIVE
  n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300),
  noms(k, v) AS (VALUES (0, 'Martin'), (1, 'Bernard'), (2, 'Thomas'), (3, 'Petit'), (4, 'Robert'),
                        (5, 'Richard'), (6, 'Durand'), (7, 'Dubois'), (8, 'Moreau'), (9, 'Laurent'),
                        (10, 'Simon'), (11, 'Michel'), (12, 'Lefèvre'), (13, 'Leroy'), (14, 'Roux'),
                        (15, 'Fournier'), (16, 'Girard')),
  prenoms(k, v) AS (VALUES (0, 'Marie'), (1, 'Jean'), (2, 'Camille'), (3, 'Pierre'), (4, 'Léa'),
                           (5, 'Louis'), (6, 'Chloé'), (7, 'Hugo'), (8, 'Inès'), (9, 'Lucas'), (10, 'Zoé'))
INSERT INTO clients (Nom, Prenom, Ville, CodePostal, Email, Actif, DateCreation, Solde, Remarques)
SELECT noms.v, prenoms.v, villes.Nom, villes.CodePostal,
       lower(prenoms.v) || '.' || lower(noms.v) || n.i || '@exemple.fr',
       CASE WHEN n.i % 7 = 0 THEN 0 ELSE 1 END,
       datetime('2020-01-06 09:00:00', '+' || ((n.i * 13) % 1400) || ' days'),
       round(((n.i * 7919) % 500000) / 100.0 - 1000, 2),
       CASE WHEN n.i % 11 = 0 THEN 'Client à relancer' ELSE NULL END
FROM n
JOIN noms ON noms.k = n.i % 17
JOIN prenoms ON prenoms.k = (n.i * 3) % 11
JOIN villes ON villes.ID = 1 + (n.i * 5) % 12;

CREATE TABLE factures (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Numero INTEGER,
  ClientID INTEGER,
  DateFacture DATETIME,
  Libelle VARCHAR(60),
  MontantHT DOUBLE,
  TauxTVA DOUBLE,
  MontantTTC DOUBLE,
  Payee BOOLEAN
);

WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600),
  libelles(k, v) AS (VALUES (0, 'Prestation de conseil'), (1, 'Maintenance annuelle'), (2, 'Fournitures de bureau'),
                            (3, 'Formation'), (4, 'Licence logicielle'), (5, 'Déplacement'))
INSERT INTO factures (Numero, ClientID, DateFacture, Libelle, MontantHT, TauxTVA, MontantTTC, Payee)
SELECT 24000 + n.i, 1 + (n.i * 37) % 300,
       datetime('2024-01-02 10:30:00', '+' || ((n.i * 17) % 365) || ' days'),
       libelles.v,
       round(50 + (n.i * 97) % 2450 + (n.i % 100) / 100.0, 2),
       CASE WHEN n.i % 9 = 0 THEN 5.5 ELSE 20.0 END,
       round((50 + (n.i * 97) % 2450 + (n.i % 100) / 100.0) * (1 + CASE WHEN n.i % 9 = 0 THEN 0.055 ELSE 0.20 END), 2),
       CASE WHEN n.i % 4 = 0 THEN 0 ELSE 1 END
FROM n JOIN libelles ON libelles.k = n.i % 6;

CREATE VIEW v_factures_clients AS
SELECT f.Numero, f.DateFacture, c.Nom, c.Prenom, c.Ville, f.MontantHT, f.MontantTTC, f.Payee
FROM factures f JOIN clients c ON c.ID = f.ClientID;

INSERT INTO ParaReportSystem (Nom, Titre, Premier_fi, second_fi, Select_, from_, Where_, OrderBy_,
  MargeG, MargeD, MargeH, Portrait, Grille, LigneWrap, PoliceName, PoliceTail, Expression, NewPage,
  ListeChamp, ListeTaill, ListePosit) VALUES
  ('Clients', 'Liste des clients', 'clients', ' ', '', 'clients', '', 'Nom',
   10, 10, 10, 1, 1, 1, 'Arial', 8, '', 0,
   'Nom,Prenom,Ville,CodePostal,Actif,Solde', '120,100,110,60,40,80', '1,2,3,4,6,8'),
  ('Factures impayées', 'Factures restant à payer', 'factures', ' ', '', 'factures', 'Payee = 0', 'DateFacture',
   15, 10, 12, 0, 1, 0, 'Arial', 9, '', 0,
   'Numero,DateFacture,Libelle,MontantHT,MontantTTC', '60,110,180,90,90', '1,3,4,5,7'),
  ('Factures par ville', 'Chiffre d''affaires par ville', 'v_factures_clients', ' ', '', 'v_factures_clients order by Ville, Numero', '', 'Ville',
   10, 10, 10, 1, 1, 1, 'Arial', 8, 'Ville', 1,
   'Ville,Nom,Numero,MontantHT,MontantTTC', '110,120,60,90,90', '4,2,0,5,6'),
  ('Villes', 'Villes desservies', 'villes', ' ', '', 'villes', '', '',
   10, 10, 10, 1, 1, 1, 'Arial', 8, '', 0,
   NULL, NULL, NULL),
  ('Clients et factures', 'Clients et leurs factures', 'clients', 'factures', '',
   'clients c join factures f on f.ClientID = c.ID', 'c.Actif = 1 order by c.Nom, f.Numero', '',
   10, 10, 10, 0, 1, 1, 'Arial', 8, 'Nom', 0,
   'Nom,Ville,Numero,MontantTTC', '120,110,60,90', '1,3,11,17');

-- Dictionary entries: (table, column, type code, length, decimals, title,
-- shown by default, money); Ordre is three times the column's position.
-- Numbers, dates and flags have no length in the schema; the lengths below
-- are what a user gives them in the dictionary so that they get a width.
-- Invoice and client numbers are made "X" (no sum) as a user would.
INSERT INTO ParaMPD (Nom_table, Field_name, Field_type, Field_len, Field_dec, Icone, Description, Titre,
  Selection, Visualisation, Type_selection, Defaut, Currency, Ordre) VALUES
  ('clients', 'ID', 'N', 0, 0, NULL, '', '', 1, 1, '>', 0, 0, 3),
  ('clients', 'Nom', 'C', 40, 0, NULL, 'Nom', 'Nom', 1, 1, '=', 1, 0, 6),
  ('clients', 'Prenom', 'C', 30, 0, NULL, 'Prénom', 'Prénom', 1, 1, '=', 1, 0, 9),
  ('clients', 'Ville', 'C', 30, 0, NULL, 'Ville', 'Ville', 1, 1, '=', 1, 0, 12),
  ('clients', 'CodePostal', 'C', 5, 0, NULL, 'Code postal', 'CP', 1, 1, '=', 0, 0, 15),
  ('clients', 'Email', 'C', 60, 0, NULL, 'Adresse électronique', 'Email', 1, 1, '=', 0, 0, 18),
  ('clients', 'Actif', 'L', 5, 0, NULL, 'Client actif', 'Actif', 1, 1, '=', 1, 0, 21),
  ('clients', 'DateCreation', 'D', 16, 0, NULL, 'Date de création', 'Créé le', 1, 1, '>', 0, 0, 24),
  ('clients', 'Solde', 'X', 12, 2, NULL, 'Solde du compte', 'Solde', 0, 0, '', 1, 1, 27),
  ('clients', 'Remarques', 'X', 40, 0, NULL, 'Remarques', 'Remarques', 0, 0, '', 0, 0, 30),
  ('factures', 'ID', 'N', 0, 0, NULL, '', '', 1, 1, '>', 0, 0, 3),
  ('factures', 'Numero', 'X', 8, 0, NULL, 'Numéro de facture', 'N°', 0, 0, '', 1, 0, 6),
  ('factures', 'ClientID', 'X', 6, 0, NULL, 'Client', 'Client', 0, 0, '', 0, 0, 9),
  ('factures', 'DateFacture', 'D', 16, 0, NULL, 'Date de la facture', 'Date', 1, 1, '>', 1, 0, 12),
  ('factures', 'Libelle', 'C', 60, 0, NULL, 'Libellé', 'Libellé', 1, 1, '=', 1, 0, 15),
  ('factures', 'MontantHT', 'N', 12, 2, NULL, 'Montant hors taxes', 'Montant HT', 1, 1, '>', 1, 1, 18),
  ('factures', 'TauxTVA', 'N', 6, 1, NULL, 'Taux de TVA', 'TVA %', 1, 1, '>', 0, 0, 21),
  ('factures', 'MontantTTC', 'N', 12, 2, NULL, 'Montant toutes taxes', 'Montant TTC', 1, 1, '>', 1, 1, 24),
  ('factures', 'Payee', 'L', 5, 0, NULL, 'Facture payée', 'Payée', 1, 1, '=', 1, 0, 27),
  ('villes', 'ID', 'N', 0, 0, NULL, '', '', 1, 1, '>', 0, 0, 3),
  ('villes', 'Nom', 'C', 30, 0, NULL, 'Nom', 'Ville', 1, 1, '=', 1, 0, 6),
  ('villes', 'CodePostal', 'C', 5, 0, NULL, 'Code postal', 'CP', 1, 1, '=', 1, 0, 9),
  ('villes', 'Departement', 'C', 30, 0, NULL, 'Département', 'Département', 1, 1, '=', 1, 0, 12),
  ('villes', 'Population', 'N', 10, 0, NULL, 'Population', 'Population', 1, 1, '>', 1, 0, 15),
  ('v_factures_clients', 'Numero', 'X', 8, 0, NULL, 'Numero', 'N°', 0, 0, '', 1, 0, 3),
  ('v_factures_clients', 'DateFacture', 'D', 16, 0, NULL, 'DateFacture', 'Date', 1, 1, '>', 1, 0, 6),
  ('v_factures_clients', 'Nom', 'C', 40, 0, NULL, 'Nom', 'Client', 1, 1, '=', 1, 0, 9),
  ('v_factures_clients', 'Prenom', 'C', 30, 0, NULL, 'Prenom', 'Prénom', 1, 1, '=', 0, 0, 12),
  ('v_factures_clients', 'Ville', 'C', 30, 0, NULL, 'Ville', 'Ville', 1, 1, '=', 1, 0, 15),
  ('v_factures_clients', 'MontantHT', 'N', 12, 2, NULL, 'MontantHT', 'Montant HT', 1, 1, '>', 1, 1, 18),
  ('v_factures_clients', 'MontantTTC', 'N', 12, 2, NULL, 'MontantTTC', 'Montant TTC', 1, 1, '>', 1, 1, 21),
  ('v_factures_clients', 'Payee', 'L', 5, 0, NULL, 'Payee', 'Payée', 1, 1, '=', 0, 0, 24);
