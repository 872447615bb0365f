-- Derived tables kept beside the movements: monthly totals per card and the risk of
-- each current account. Every monthly table holds, per card (and currency, branch or
-- depot where it has them), one row per period (YIL, AY) and two running rows: the
-- year's total (YIL, AY 0) and the total over all periods (YIL 0, AY 0). STK_AYLIK
-- also keeps the same rows summed over all depots under DEPOID -2. The rows are
-- booked by the *_AYLIK_INSUPD procedures.

CREATE TABLE CARI_AYLIK (
  ID                  INTEGER NOT NULL PRIMARY KEY,
  KARTID              INTEGER DEFAULT -1,
  DOVIZID             INTEGER DEFAULT -1,
  SUBEID              INTEGER DEFAULT -1,
  YIL                 SMALLINT,
  AY                  SMALLINT,
  BORC_TUTAR          NUMERIC(15,4) DEFAULT 0,
  ALACAK_TUTAR        NUMERIC(15,4) DEFAULT 0,
  BORC_TUTAR_YEREL    NUMERIC(15,4) DEFAULT 0,
  ALACAK_TUTAR_YEREL  NUMERIC(15,4) DEFAULT 0,
  BORC_TUTAR_RAPOR    NUMERIC(15,4) DEFAULT 0,
  ALACAK_TUTAR_RAPOR  NUMERIC(15,4) DEFAULT 0
);
CREATE OR ALTER SEQUENCE CARI_AYLIK_ID_GEN START WITH 0;
CREATE INDEX IX_CARI_AYLIK_KEY ON CARI_AYLIK (KARTID, YIL, AY, DOVIZID, SUBEID);

CREATE TABLE KASA_AYLIK (
  ID                  INTEGER NOT NULL PRIMARY KEY,
  KARTID              INTEGER DEFAULT -1,
  DOVIZID             INTEGER DEFAULT -1,
  YIL                 SMALLINT,
  AY                  SMALLINT,
  BORC_TUTAR          NUMERIC(15,4) DEFAULT 0,
  ALACAK_TUTAR        NUMERIC(15,4) DEFAULT 0,
  BORC_TUTAR_YEREL    NUMERIC(15,4) DEFAULT 0,
  ALACAK_TUTAR_YEREL  NUMERIC(15,4) DEFAULT 0,
  BORC_TUTAR_RAPOR    NUMERIC(15,4) DEFAULT 0,
  ALACAK_TUTAR_RAPOR  NUMERIC(15,4) DEFAULT 0
);
CREATE OR ALTER SEQUENCE KASA_AYLIK_ID_GEN START WITH 0;
CREATE INDEX IX_KASA_AYLIK_KEY ON KASA_AYLIK (KARTID, YIL, AY, DOVIZID);

-- Bank totals: cash movement of the account (AKTIF_NAKIT_...), company cheques given
-- out from it and not yet paid (KESILEN_CEK...), and credit-card collections waiting
-- at the POS (POS_BEKLEYEN...).
CREATE TABLE BANKA_AYLIK (
  ID                        INTEGER NOT NULL PRIMARY KEY,
  KARTID                    INTEGER DEFAULT -1,
  DOVIZID                   INTEGER DEFAULT -1,
  SUBEID                    INTEGER DEFAULT -1,
  YIL                       SMALLINT,
  AY                        SMALLINT,
  AKTIF_NAKIT_BORC          NUMERIC(15,4) DEFAULT 0,
  AKTIF_NAKIT_ALACAK        NUMERIC(15,4) DEFAULT 0,
  AKTIF_NAKIT_BORC_YEREL    NUMERIC(15,4) DEFAULT 0,
  AKTIF_NAKIT_ALACAK_YEREL  NUMERIC(15,4) DEFAULT 0,
  AKTIF_NAKIT_BORC_RAPOR    NUMERIC(15,4) DEFAULT 0,
  AKTIF_NAKIT_ALACAK_RAPOR  NUMERIC(15,4) DEFAULT 0,
  KESILEN_CEK               NUMERIC(15,4) DEFAULT 0,
  KESILEN_CEK_YEREL         NUMERIC(15,4) DEFAULT 0,
  KESILEN_CEK_RAPOR         NUMERIC(15,4) DEFAULT 0,
  POS_BEKLEYEN              NUMERIC(15,4) DEFAULT 0,
  POS_BEKLEYEN_YEREL        NUMERIC(15,4) DEFAULT 0,
  POS_BEKLEYEN_RAPOR        NUMERIC(15,4) DEFAULT 0
);
CREATE OR ALTER SEQUENCE BANKA_AYLIK_ID_GEN START WITH 0;
CREATE INDEX IX_BANKA_AYLIK_KEY ON BANKA_AYLIK (KARTID, YIL, AY, DOVIZID, SUBEID);

-- Stock totals per card and depot, quantities in the card's base unit. MEVCUT is the
-- quantity on hand (in minus out). ALINAN_SIPARIS / VERILEN_SIPARIS are the pending
-- quantities of orders received from customers / given to suppliers,
-- SIP_TESLIM_EDILEN the quantity of order lines delivered so far.
CREATE TABLE STK_AYLIK (
  ID                  INTEGER NOT NULL PRIMARY KEY,
  KARTID              INTEGER DEFAULT -1,
  DEPOID              INTEGER DEFAULT -1,
  YIL                 SMALLINT,
  AY                  SMALLINT,
  GIREN_MIKTAR        NUMERIC(15,4) DEFAULT 0,
  CIKAN_MIKTAR        NUMERIC(15,4) DEFAULT 0,
  MEVCUT              NUMERIC(15,4) DEFAULT 0,
  GIREN_TUTAR         NUMERIC(15,4) DEFAULT 0,
  CIKAN_TUTAR         NUMERIC(15,4) DEFAULT 0,
  GIREN_TUTAR_RAPOR   NUMERIC(15,4) DEFAULT 0,
  CIKAN_TUTAR_RAPOR   NUMERIC(15,4) DEFAULT 0,
  ALINAN_SIPARIS      NUMERIC(15,4) DEFAULT 0,
  VERILEN_SIPARIS     NUMERIC(15,4) DEFAULT 0,
  SIP_TESLIM_EDILEN   NUMERIC(15,4) DEFAULT 0
);
CREATE OR ALTER SEQUENCE STK_AYLIK_ID_GEN START WITH 0;
CREATE INDEX IX_STK_AYLIK_KEY ON STK_AYLIK (KARTID, DEPOID, YIL, AY);
CREATE INDEX IX_STK_AYLIK_DEPO ON STK_AYLIK (DEPOID, YIL, AY);

-- Account totals; a posting is added to the account and to each of its parents.
CREATE TABLE MUH_AYLIK (
  ID                  INTEGER NOT NULL PRIMARY KEY,
  KARTID              INTEGER DEFAULT -1,
  SUBEID              INTEGER DEFAULT -1,
  YIL                 SMALLINT,
  AY                  SMALLINT,
  BORC_TUTAR          NUMERIC(15,4) DEFAULT 0,
  ALACAK_TUTAR        NUMERIC(15,4) DEFAULT 0
);
CREATE OR ALTER SEQUENCE MUH_AYLIK_ID_GEN START WITH 0;
CREATE INDEX IX_MUH_AYLIK_KEY ON MUH_AYLIK (KARTID, YIL, AY, SUBEID);

-- Small-business ledger totals per ledger card and VAT rate (KDVORAN -1 = all rates):
-- bases and quantities of period-start stock (DB_), purchases (GDR_) and sales
-- returns (GLR_IADE_), and the quantity remaining.
CREATE TABLE ISLDEF_AYLIK (
  ID                  INTEGER NOT NULL PRIMARY KEY,
  KARTID              INTEGER DEFAULT -1,
  KDVORAN             NUMERIC(15,4) DEFAULT -1,
  YIL                 SMALLINT,
  AY                  SMALLINT,
  DB_MATRAH           NUMERIC(15,4) DEFAULT 0,
  DB_MIKTAR           NUMERIC(15,4) DEFAULT 0,
  GDR_MATRAH          NUMERIC(15,4) DEFAULT 0,
  GDR_MIKTAR          NUMERIC(15,4) DEFAULT 0,
  GLR_MATRAH          NUMERIC(15,4) DEFAULT 0,
  GLR_MIKTAR          NUMERIC(15,4) DEFAULT 0,
  GLR_IADE_MATRAH     NUMERIC(15,4) DEFAULT 0,
  GLR_IADE_MIKTAR     NUMERIC(15,4) DEFAULT 0,
  KALANMIKTAR         NUMERIC(15,4) DEFAULT 0
);
CREATE OR ALTER SEQUENCE ISLDEF_AYLIK_ID_GEN START WITH 0;
CREATE INDEX IX_ISLDEF_AYLIK_KEY ON ISLDEF_AYLIK (KARTID, KDVORAN, YIL, AY);

-- Risk of a current account: waybills not yet invoiced, cheques and bonds in play.
CREATE TABLE CARI_RISK (
  ID                  INTEGER NOT NULL PRIMARY KEY,
  CARIID              INTEGER DEFAULT -1,
  IRSALIYE_RISK       NUMERIC(15,4) DEFAULT 0,
  CEK_RISK            NUMERIC(15,4) DEFAULT 0,
  SENET_RISK          NUMERIC(15,4) DEFAULT 0
);
CREATE OR ALTER SEQUENCE CARI_RISK_ID_GEN START WITH 0;
CREATE INDEX IX_CARI_RISK_CARIID ON CARI_RISK (CARIID);
