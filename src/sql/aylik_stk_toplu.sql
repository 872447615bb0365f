-- Stock totals summed in one pass over their movements instead of booking each line through
-- STK_AYLIK_INSUPD: only for a company whose STK_AYLIK_INSUPD (and what it calls) is the version
-- this pass was proved equal to. A line adds its amounts to its month, to its year's running row
-- (AY 0) and to the running row over all periods (YIL 0, AY 0; a line without a date only there),
-- as the booking procedure does; what it derives per line (the reporting amount rounded to four
-- places; the base quantity, quantity times unit factor, rounded to the four places the columns
-- hold) is rounded per line here too before it is summed.

-- Stock totals: cancelled lines and the component lines of combined products (USETRG 0) do
-- not count; value-only invoice lines (12700, types 50 and 51) add value but no quantity. Each
-- depot's rows, and the same summed over all depots under DEPOID -2.
-- The months are summed once in the database, in key order; the year rows (AY 0) and the rows
-- over all periods (YIL 0, AY 0) are added up from them as they pass, instead of a second
-- grouping over every month row repeated for each kind of row. A line's own depot -2 counts
-- only under -2.
CREATE PROCEDURE UPD_STK_AYLIK
AS
  DECLARE VARIABLE PASS SMALLINT;
  DECLARE VARIABLE KARTID INTEGER;
  DECLARE VARIABLE DEPOID INTEGER;
  DECLARE VARIABLE YIL SMALLINT;
  DECLARE VARIABLE AY SMALLINT;
  DECLARE VARIABLE GM NUMERIC(18,4);
  DECLARE VARIABLE CM NUMERIC(18,4);
  DECLARE VARIABLE GT NUMERIC(18,4);
  DECLARE VARIABLE CT NUMERIC(18,4);
  DECLARE VARIABLE GR NUMERIC(18,4);
  DECLARE VARIABLE CR NUMERIC(18,4);
  DECLARE VARIABLE P_KARTID INTEGER;
  DECLARE VARIABLE P_DEPOID INTEGER;
  DECLARE VARIABLE P_YIL SMALLINT;
  DECLARE VARIABLE Y_GM NUMERIC(18,4);
  DECLARE VARIABLE Y_CM NUMERIC(18,4);
  DECLARE VARIABLE Y_GT NUMERIC(18,4);
  DECLARE VARIABLE Y_CT NUMERIC(18,4);
  DECLARE VARIABLE Y_GR NUMERIC(18,4);
  DECLARE VARIABLE Y_CR NUMERIC(18,4);
  DECLARE VARIABLE T_GM NUMERIC(18,4);
  DECLARE VARIABLE T_CM NUMERIC(18,4);
  DECLARE VARIABLE T_GT NUMERIC(18,4);
  DECLARE VARIABLE T_CT NUMERIC(18,4);
  DECLARE VARIABLE T_GR NUMERIC(18,4);
  DECLARE VARIABLE T_CR NUMERIC(18,4);
  DECLARE VARIABLE OPEN_GROUP SMALLINT;
BEGIN
  delete from stk_aylik;
  PASS = 0;
  -- Pass 0: each depot's rows; pass 1: all depots under -2.
  WHILE (PASS <= 1) DO
  BEGIN
    OPEN_GROUP = 0;
    P_YIL = NULL;
    FOR SELECT KARTID, IIF(:PASS = 0, DEPOID, -2), YIL, AY,
               SUM(IIF(T = 0, Q, 0)), SUM(IIF(T = 0, 0, Q)), SUM(IIF(T = 0, V, 0)),
               SUM(IIF(T = 0, 0, V)), SUM(IIF(T = 0, R, 0)), SUM(IIF(T = 0, 0, R))
        FROM (SELECT KARTID, COALESCE(DEPOID, -1) DEPOID, EXTRACT(YEAR FROM FISTAR) YIL,
                     EXTRACT(MONTH FROM FISTAR) AY, COALESCE(ISLEMTIPI, 0) T,
                     IIF(BOLUMID = 12700 AND (FISTIP = 50 OR FISTIP = 51), 0,
                         COALESCE(CAST(MIKTAR * BIRIM1KATSAYI AS NUMERIC(15,4)), 0)) Q,
                     COALESCE(KDVMATRAHI, 0) V,
                     CAST(BDIV(KDVMATRAHI, KUR_RAPOR) AS NUMERIC(15,4)) R
              FROM STK_FIS_HAR
              WHERE (IPTAL = 0) AND (USETRG = 1) AND KARTID IS NOT NULL) L
        WHERE :PASS = 1 OR L.DEPOID <> -2
        GROUP BY 1, 2, 3, 4
        ORDER BY 1, 2, 3 NULLS FIRST, 4 NULLS FIRST
        INTO :KARTID, :DEPOID, :YIL, :AY, :GM, :CM, :GT, :CT, :GR, :CR
    DO
    BEGIN
      IF (OPEN_GROUP = 1 AND (KARTID <> P_KARTID OR DEPOID <> P_DEPOID
                              OR YIL IS DISTINCT FROM P_YIL) AND P_YIL IS NOT NULL) THEN
        INSERT INTO STK_AYLIK (ID, KARTID, DEPOID, YIL, AY, GIREN_MIKTAR, CIKAN_MIKTAR, MEVCUT,
          GIREN_TUTAR, CIKAN_TUTAR, GIREN_TUTAR_RAPOR, CIKAN_TUTAR_RAPOR, ALINAN_SIPARIS,
          VERILEN_SIPARIS, SIP_TESLIM_EDILEN)
        VALUES (NEXT VALUE FOR STK_AYLIK_ID_GEN, :P_KARTID, :P_DEPOID, :P_YIL, 0, :Y_GM, :Y_CM,
          :Y_GM - :Y_CM, :Y_GT, :Y_CT, :Y_GR, :Y_CR, 0, 0, 0);
      IF (OPEN_GROUP = 1 AND (KARTID <> P_KARTID OR DEPOID <> P_DEPOID)) THEN
        INSERT INTO STK_AYLIK (ID, KARTID, DEPOID, YIL, AY, GIREN_MIKTAR, CIKAN_MIKTAR, MEVCUT,
          GIREN_TUTAR, CIKAN_TUTAR, GIREN_TUTAR_RAPOR, CIKAN_TUTAR_RAPOR, ALINAN_SIPARIS,
          VERILEN_SIPARIS, SIP_TESLIM_EDILEN)
        VALUES (NEXT VALUE FOR STK_AYLIK_ID_GEN, :P_KARTID, :P_DEPOID, 0, 0, :T_GM, :T_CM,
          :T_GM - :T_CM, :T_GT, :T_CT, :T_GR, :T_CR, 0, 0, 0);
      IF (OPEN_GROUP = 0 OR KARTID <> P_KARTID OR DEPOID <> P_DEPOID) THEN
      BEGIN
        T_GM = 0; T_CM = 0; T_GT = 0; T_CT = 0; T_GR = 0; T_CR = 0;
        P_YIL = NULL;
      END
      IF (YIL IS DISTINCT FROM P_YIL) THEN
      BEGIN
        Y_GM = 0; Y_CM = 0; Y_GT = 0; Y_CT = 0; Y_GR = 0; Y_CR = 0;
      END
      OPEN_GROUP = 1;
      P_KARTID = KARTID;
      P_DEPOID = DEPOID;
      P_YIL = YIL;
      -- A line without a date counts only over all periods.
      IF (YIL IS NOT NULL) THEN
      BEGIN
        INSERT INTO STK_AYLIK (ID, KARTID, DEPOID, YIL, AY, GIREN_MIKTAR, CIKAN_MIKTAR, MEVCUT,
          GIREN_TUTAR, CIKAN_TUTAR, GIREN_TUTAR_RAPOR, CIKAN_TUTAR_RAPOR, ALINAN_SIPARIS,
          VERILEN_SIPARIS, SIP_TESLIM_EDILEN)
        VALUES (NEXT VALUE FOR STK_AYLIK_ID_GEN, :KARTID, :DEPOID, :YIL, :AY, :GM, :CM, :GM - :CM,
          :GT, :CT, :GR, :CR, 0, 0, 0);
        Y_GM = Y_GM + GM; Y_CM = Y_CM + CM; Y_GT = Y_GT + GT;
        Y_CT = Y_CT + CT; Y_GR = Y_GR + GR; Y_CR = Y_CR + CR;
      END
      T_GM = T_GM + GM; T_CM = T_CM + CM; T_GT = T_GT + GT;
      T_CT = T_CT + CT; T_GR = T_GR + GR; T_CR = T_CR + CR;
    END
    -- The last card's year and its rows over all periods.
    IF (OPEN_GROUP = 1 AND P_YIL IS NOT NULL) THEN
      INSERT INTO STK_AYLIK (ID, KARTID, DEPOID, YIL, AY, GIREN_MIKTAR, CIKAN_MIKTAR, MEVCUT,
        GIREN_TUTAR, CIKAN_TUTAR, GIREN_TUTAR_RAPOR, CIKAN_TUTAR_RAPOR, ALINAN_SIPARIS,
        VERILEN_SIPARIS, SIP_TESLIM_EDILEN)
      VALUES (NEXT VALUE FOR STK_AYLIK_ID_GEN, :P_KARTID, :P_DEPOID, :P_YIL, 0, :Y_GM, :Y_CM,
        :Y_GM - :Y_CM, :Y_GT, :Y_CT, :Y_GR, :Y_CR, 0, 0, 0);
    IF (OPEN_GROUP = 1) THEN
      INSERT INTO STK_AYLIK (ID, KARTID, DEPOID, YIL, AY, GIREN_MIKTAR, CIKAN_MIKTAR, MEVCUT,
        GIREN_TUTAR, CIKAN_TUTAR, GIREN_TUTAR_RAPOR, CIKAN_TUTAR_RAPOR, ALINAN_SIPARIS,
        VERILEN_SIPARIS, SIP_TESLIM_EDILEN)
      VALUES (NEXT VALUE FOR STK_AYLIK_ID_GEN, :P_KARTID, :P_DEPOID, 0, 0, :T_GM, :T_CM,
        :T_GM - :T_CM, :T_GT, :T_CT, :T_GR, :T_CR, 0, 0, 0);
    PASS = PASS + 1;
  END
END;

EXECUTE PROCEDURE UPD_STK_AYLIK;

DROP PROCEDURE UPD_STK_AYLIK;
