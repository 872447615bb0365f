-- Integration database: the list of companies the suite knows, one row per
-- company and period. PATH holds the company database's path, either plain
-- (ending in .FDB/.GDB) or enciphered as hexadecimal text.

CREATE GENERATOR FIRMA_ID_GEN;

CREATE TABLE FIRMA (
  ID            INTEGER NOT NULL PRIMARY KEY,
  KOD           VARCHAR(30) NOT NULL,
  ADI           VARCHAR(100),
  GIZLE         SMALLINT DEFAULT 0 NOT NULL,
  DEVIRTARIHI   DATE,
  PATH          VARCHAR(1024),
  VERGIDAIRESI  VARCHAR(50),
  VERGINO       VARCHAR(20),
  ACIKLAMA      VARCHAR(255),
  KAYIT_TARIHI  TIMESTAMP
);

-- Codes are not unique: a hidden company may share its code with a listed one.
CREATE INDEX FIRMA_KOD_IDX ON FIRMA (KOD);

CREATE TRIGGER FIRMA_BI FOR FIRMA
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.ID IS NULL) THEN
    NEW.ID = NEXT VALUE FOR FIRMA_ID_GEN;
  IF (NEW.GIZLE IS NULL) THEN
    NEW.GIZLE = 0;
  IF (NEW.KAYIT_TARIHI IS NULL) THEN
    NEW.KAYIT_TARIHI = CURRENT_TIMESTAMP;
END;
