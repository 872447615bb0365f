-- Cheque and bond cards, their payrolls (bordro) and position movements.
-- CSKART.TIP: '0' customer cheque, '1' customer bond, '2' company cheque, '3' company
-- bond. A card moves through positions (POZISYON); every move is a CSB_HAREKET line
-- written by a payroll (CSB_KART). The position codes are kept as generators whose
-- current value is the code (read with GEN_ID(PT_..., 0)).

CREATE TABLE CSKART (
  ID                  INTEGER NOT NULL PRIMARY KEY,
  TIP                 CHAR(1) DEFAULT '0',
  PORTFOYNO           VARCHAR(20),
  POZISYON            SMALLINT DEFAULT 0,
  SERINO              VARCHAR(20),
  CEKNO               VARCHAR(30),
  BANKAADI            VARCHAR(100),
  BANKASUBE           VARCHAR(100),
  HESAPNO             VARCHAR(40),
  BORCLU              VARCHAR(100),
  KESIDEYERI          VARCHAR(50),
  KESIDETARIHI        DATE,
  VADETARIHI          DATE,
  TUTAR               NUMERIC(15,4) DEFAULT 0,
  DOVIZID             INTEGER DEFAULT -1,
  KUR_YEREL           NUMERIC(10,6) DEFAULT 0,
  TUTAR_YEREL         NUMERIC(15,4) DEFAULT 0,
  KUR_RAPOR           NUMERIC(10,6) DEFAULT 0,
  TUTAR_KALAN         NUMERIC(15,4),
  TUTAR_T_EDILEN      NUMERIC(15,4) DEFAULT 0,
  DEVIR               SMALLINT DEFAULT 0,
  DEVIRTARIHI         DATE,
  CARIID              INTEGER DEFAULT -1,
  CARIADI             VARCHAR(100),
  OZELGRUP1           INTEGER DEFAULT -1,
  OZELGRUP2           INTEGER DEFAULT -1,
  NOTLAR              VARCHAR(500),
  SUBEID              INTEGER DEFAULT -1,
  YETKIKODID          INTEGER DEFAULT -1
);
CREATE OR ALTER SEQUENCE CSKART_ID_GEN START WITH 0;
CREATE INDEX IX_CSKART_TIP_PORTFOYNO ON CSKART (TIP, PORTFOYNO);
CREATE INDEX IX_CSKART_CARIID ON CSKART (CARIID);

-- Payrolls: one document that moves one or more papers to a new position.
CREATE TABLE CSB_KART (
  ID                  INTEGER NOT NULL PRIMARY KEY,
  BORDRONO            VARCHAR(30),
  FISTIP              SMALLINT DEFAULT 0,
  ISLEMTARIHI         DATE,
  CARIBANKA           VARCHAR(10),
  CARIBANKAID         INTEGER DEFAULT -1,
  CARIADI             VARCHAR(100),
  TUTAR               NUMERIC(15,4) DEFAULT 0,
  DOVIZID             INTEGER DEFAULT -1,
  MUHFISID            INTEGER DEFAULT -1,
  IZAH                VARCHAR(200),
  SUBEID              INTEGER DEFAULT -1,
  YETKIKODID          INTEGER DEFAULT -1
);
CREATE OR ALTER SEQUENCE CSB_KART_ID_GEN START WITH 0;
CREATE INDEX IX_CSB_KART_ISLEMTARIHI ON CSB_KART (ISLEMTARIHI);

-- Position movements. BORDROID is the payroll (-1 / -2 for lines written by a
-- period transfer), BORDROFISTIP its type (360 = partial collection of a bond).
-- CARIBANKA tells the kind of counterparty by its first letter: "B" bank account,
-- "C" current account, "K" cash box.
CREATE TABLE CSB_HAREKET (
  ID                  INTEGER NOT NULL PRIMARY KEY,
  CSKARTID            INTEGER DEFAULT -1,
  POZISYON            SMALLINT DEFAULT 0,
  BORDROID            INTEGER DEFAULT -1,
  BORDROTARIHI        DATE,
  BORDROFISTIP        SMALLINT DEFAULT 0,
  OWN_BOLUMID         INTEGER DEFAULT -1,
  OWN_FISTIP          SMALLINT DEFAULT -1,
  TUTAR               NUMERIC(15,4) DEFAULT 0,
  KUR_YEREL           NUMERIC(10,6) DEFAULT 0,
  TUTAR_YEREL         NUMERIC(15,4) DEFAULT 0,
  KUR_RAPOR           NUMERIC(10,6) DEFAULT 0,
  TUTAR_T_EDILECEK    NUMERIC(15,4) DEFAULT 0,
  DOVIZID             INTEGER DEFAULT -1,
  GIRISHARID          INTEGER DEFAULT -1,
  CARIBANKA           VARCHAR(10),
  CARIBANKAID         INTEGER DEFAULT -1,
  CARIADI             VARCHAR(100),
  IZAH                VARCHAR(200),
  SUBEID              INTEGER DEFAULT -1,
  GIRISSUBEID         INTEGER DEFAULT -1,
  YETKIKODID          INTEGER DEFAULT -1
);
CREATE OR ALTER SEQUENCE CSB_HAREKET_ID_GEN START WITH 0;
CREATE INDEX IX_CSB_HAREKET_CSKARTID ON CSB_HAREKET (CSKARTID, BORDROTARIHI);
CREATE INDEX IX_CSB_HAREKET_BORDROID ON CSB_HAREKET (BORDROID);
CREATE INDEX IX_CSB_HAREKET_BORDROTARIHI ON CSB_HAREKET (BORDROTARIHI);

-- Position codes.
CREATE OR ALTER SEQUENCE PT_PORTFOY START WITH 10;         -- in the portfolio
CREATE OR ALTER SEQUENCE PT_TAKAS START WITH 20;           -- at the bank for clearing
CREATE OR ALTER SEQUENCE PT_TEMINAT START WITH 30;         -- at the bank as collateral
CREATE OR ALTER SEQUENCE PT_CIRO START WITH 40;            -- endorsed to a third party
CREATE OR ALTER SEQUENCE PT_FIRMACIKIS START WITH 50;      -- company paper given out
CREATE OR ALTER SEQUENCE PT_FIRMAIADE START WITH 60;       -- endorsed paper returned by the firm
CREATE OR ALTER SEQUENCE PT_PORTFOYIADE START WITH 70;     -- returned to the portfolio
CREATE OR ALTER SEQUENCE PT_MUSTERIIADE START WITH 80;     -- returned to the customer
CREATE OR ALTER SEQUENCE PT_KPORTFOYIADE START WITH 90;    -- dishonoured, back in the portfolio
CREATE OR ALTER SEQUENCE PT_KMUSTERIIADE START WITH 100;   -- dishonoured, returned to the customer
CREATE OR ALTER SEQUENCE PT_KISMITAHSIL START WITH 110;    -- bond partly collected
CREATE OR ALTER SEQUENCE PT_ELDENTAHSIL START WITH 120;    -- collected by hand
CREATE OR ALTER SEQUENCE PT_TAKASTAHSIL START WITH 130;    -- collected through clearing
CREATE OR ALTER SEQUENCE PT_TEMINATTAHSIL START WITH 140;  -- collected as collateral
CREATE OR ALTER SEQUENCE PT_CIROTAHSIL START WITH 150;     -- collected after endorsement
CREATE OR ALTER SEQUENCE PT_FIRMATEDIYE START WITH 160;    -- company paper paid
