-- Ledger totals summed in one pass over their movements instead of booking each line through
-- MUH_AYLIK_INSUPD: only for a company whose MUH_AYLIK_INSUPD (and what it calls) is the version
-- this pass was proved equal to. A line adds its amounts to its month, to its year's running row
-- (AY 0) and to the running row over all periods (YIL 0, AY 0; a line without a date only there),
-- as the booking procedure does; what it derives per line (the reporting amount rounded to four
-- places) is rounded per line here too before it is summed.

-- A posting counts for its account and each parent up the chart (MUHHES_OWNERID), at most 32
-- levels, stopping at an account that is its own parent: the walk of MUH_AYLIK_INSUPD.
CREATE PROCEDURE UPD_MUH_AYLIK
AS
  DECLARE VARIABLE KARTID INTEGER;
  DECLARE VARIABLE SUBEID INTEGER;
  DECLARE VARIABLE YIL SMALLINT;
  DECLARE VARIABLE AY SMALLINT;
  DECLARE VARIABLE B NUMERIC(18,4);
  DECLARE VARIABLE A NUMERIC(18,4);
BEGIN
  delete from muh_aylik;
  FOR WITH RECURSIVE
        L AS (SELECT HESID, COALESCE(SUBEID, -1) SUBEID, EXTRACT(YEAR FROM FISTAR) YIL,
                     EXTRACT(MONTH FROM FISTAR) AY, COALESCE(BORC, 0) B, COALESCE(ALACAK, 0) A
              FROM MUH_HAREKET
              WHERE HESID > 0),
        M AS (SELECT HESID, SUBEID, YIL, AY, SUM(B) B, SUM(A) A FROM L
              GROUP BY HESID, SUBEID, YIL, AY),
        C AS (SELECT DISTINCT HESID, HESID K, 0 DEPTH FROM MUH_HAREKET WHERE HESID > 0
              UNION ALL
              SELECT C.HESID, H.MUHHES_OWNERID, C.DEPTH + 1
              FROM C JOIN MUH_HESAP H ON H.ID = C.K
              WHERE C.DEPTH < 31 AND H.MUHHES_OWNERID > 0 AND H.MUHHES_OWNERID <> C.K)
      SELECT C.K, M.SUBEID, IIF(P.K = 2, 0, M.YIL), IIF(P.K = 0, M.AY, 0), SUM(M.B), SUM(M.A)
      FROM M
      JOIN C ON C.HESID = M.HESID
      JOIN (SELECT 0 K FROM RDB$DATABASE UNION ALL SELECT 1 FROM RDB$DATABASE
            UNION ALL SELECT 2 FROM RDB$DATABASE) P ON (M.YIL IS NOT NULL OR P.K = 2)
      GROUP BY 1, 2, 3, 4
      INTO :KARTID, :SUBEID, :YIL, :AY, :B, :A
  DO
    INSERT INTO MUH_AYLIK (ID, KARTID, SUBEID, YIL, AY, BORC_TUTAR, ALACAK_TUTAR)
    VALUES (NEXT VALUE FOR MUH_AYLIK_ID_GEN, :KARTID, :SUBEID, :YIL, :AY, :B, :A);
END;

EXECUTE PROCEDURE UPD_MUH_AYLIK;

DROP PROCEDURE UPD_MUH_AYLIK;
