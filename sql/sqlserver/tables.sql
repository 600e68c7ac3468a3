-- The two tables Tabulon keeps in every database (Microsoft SQL Server).
CREATE TABLE ParaReportSystem (
  ID int IDENTITY(1,1) NOT NULL PRIMARY KEY,
  Nom varchar(20) NULL,
  Titre varchar(60) NULL,
  Titrenlig int NULL,
  PageTitre varchar(60) NULL,
  Premier_fi varchar(20) NULL,
  second_fi varchar(20) NULL,
  trois_fi varchar(20) NULL,
  Select_ varchar(200) NULL,
  from_ varchar(200) NULL,
  Where_ varchar(200) NULL,
  GroupBy_ varchar(200) NULL,
  OrderBy_ varchar(200) NULL,
  MargeG float NULL,
  MargeD float NULL,
  MargeH float NULL,
  Portrait bit NULL,
  Grille bit NULL,
  LigneWrap bit NULL,
  PoliceName varchar(20) NULL,
  PoliceTail int NULL,
  Expression varchar(100) NULL,
  NewPage bit NULL,
  ListeChamp varchar(300) NULL,
  ListeTaill varchar(80) NULL,
  ListePosit varchar(80) NULL,
  ListeForma varchar(80) NULL
);
GO

CREATE TABLE ParaMPD (
  ID int IDENTITY(1,1) NOT NULL PRIMARY KEY,
  Nom_table varchar(30) NULL,
  Field_name varchar(30) NULL,
  Field_type varchar(1) NULL,
  Field_len int NULL,
  Field_dec int NULL,
  Icone int NULL,
  Description varchar(30) NULL,
  Titre varchar(20) NULL,
  Selection bit NULL,
  Visualisation bit NULL,
  Type_selection varchar(1) NULL,
  Defaut bit NULL,
  Currency bit NULL,
  Ordre int NULL
);
GO
