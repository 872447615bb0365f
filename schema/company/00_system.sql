-- Company database, system tables: schema version and transfer marks, module
-- parameters, users, the audit trail and the company's own row.
-- Conventions of every company table: ID is the primary key drawn from the
-- table's generator; a reference to another card is a plain INTEGER where -1
-- means "none" (no declared foreign keys).

-- One row: the schema version and the transfer marks (name=value lines).
CREATE TABLE GDBINFO (
  ID            INTEGER NOT NULL PRIMARY KEY,
  VERSIYON      VARCHAR(20) NOT NULL,
  DEVIR         BLOB SUB_TYPE TEXT,
  OLUSTURMA     TIMESTAMP,
  SONBAKIM      TIMESTAMP
);

INSERT INTO GDBINFO (ID, VERSIYON, DEVIR, OLUSTURMA) VALUES (1, '4.0.5', '', CURRENT_TIMESTAMP);

-- Module parameters: one row per section, PARAMETRE holds name=value lines.
CREATE GENERATOR PARAMETRE_ID_GEN;

CREATE TABLE PARAMETRE (
  ID            INTEGER NOT NULL PRIMARY KEY,
  BOLUMID       INTEGER NOT NULL,
  PARAMETRE     BLOB SUB_TYPE TEXT
);

CREATE UNIQUE INDEX PARAMETRE_BOLUMID_IDX ON PARAMETRE (BOLUMID);

CREATE PROCEDURE PARAMETRE_GET (PBOLUMID INTEGER)
RETURNS (PARAMETRE BLOB SUB_TYPE TEXT)
AS
BEGIN
  /* The parameter text of a section as the programs see it: the stored lines,
     or an empty text for a section that has never been saved. Always one row. */
  PARAMETRE = NULL;
  SELECT FIRST 1 P.PARAMETRE FROM PARAMETRE P
    WHERE P.BOLUMID = :PBOLUMID
    ORDER BY P.ID
    INTO :PARAMETRE;
  IF (PARAMETRE IS NULL) THEN
    PARAMETRE = '';
  SUSPEND;
END;

-- Suite users. PASWORD is enciphered (hexadecimal text); ACCESS and PARAMETRE
-- are name=value lines (rights and personal settings).
CREATE GENERATOR USERS_ID_GEN;

CREATE TABLE USERS (
  ID            INTEGER NOT NULL PRIMARY KEY,
  USERNAME      VARCHAR(20) NOT NULL,
  PASWORD       VARCHAR(100),
  NAMESURNAME   VARCHAR(100),
  ACCESS        BLOB SUB_TYPE TEXT,
  PARAMETRE     BLOB SUB_TYPE TEXT,
  NAVBAR_ICON   BLOB SUB_TYPE TEXT,
  WALLPAPER     VARCHAR(255),
  SHORTMENU     BLOB SUB_TYPE TEXT,
  MAIL          VARCHAR(100),
  GSM           VARCHAR(30),
  DURUM         SMALLINT DEFAULT 1 NOT NULL,
  KAYIT_TARIHI  TIMESTAMP,
  DEGISTIRME_TARIHI TIMESTAMP
);

CREATE UNIQUE INDEX USERS_USERNAME_IDX ON USERS (USERNAME);

-- Audit trail: who inserted or changed which record of which table.
-- TABLEID is the suite's table number (1001 stock, 1002 current accounts, ...).
CREATE GENERATOR RECINFO_ID_GEN;

CREATE TABLE RECINFO (
  ID            INTEGER NOT NULL PRIMARY KEY,
  TABLEID       INTEGER NOT NULL,
  RECORDID      INTEGER NOT NULL,
  TIP           CHAR(1) NOT NULL,
  KULLANICI_ADI VARCHAR(20),
  ZAMAN         TIMESTAMP
);

CREATE INDEX RECINFO_TABLE_IDX ON RECINFO (TABLEID, RECORDID);

-- The company's own description; DEVIRTARIHI is the first day of its period.
CREATE GENERATOR FIRMA_ID_GEN;

CREATE TABLE FIRMA (
  ID            INTEGER NOT NULL PRIMARY KEY,
  KOD           VARCHAR(30),
  ADI           VARCHAR(100),
  UNVAN         VARCHAR(200),
  DEVIRTARIHI   DATE,
  ADRES1        VARCHAR(100),
  ADRES2        VARCHAR(100),
  ILCE          VARCHAR(50),
  SEHIR         VARCHAR(50),
  ULKE          VARCHAR(50),
  POSTAKODU     VARCHAR(10),
  TELEFON1      VARCHAR(30),
  TELEFON2      VARCHAR(30),
  FAX           VARCHAR(30),
  MAIL          VARCHAR(100),
  URL           VARCHAR(100),
  VERGIDAIRESI  VARCHAR(50),
  VERGINO       VARCHAR(20),
  MERSISNO      VARCHAR(20),
  TICSICILNO    VARCHAR(30),
  NOTLAR        BLOB SUB_TYPE TEXT
);
