-- Cash totals summed in one pass over their movements instead of booking each line through
-- KASA_AYLIK_INSUPD: only for a company whose KASA_AYLIK_INSUPD (and what it calls) is the version
-- this pass was proved equal to. A line adds its amounts to its month, to its year's running row
-- (AY 0) and to the running row over all periods (YIL 0, AY 0; a line without a date only there),
-- as the booking procedure does; what it derives per line (the reporting amount rounded to four
-- places) is rounded per line here too before it is summed.

CREATE PROCEDURE UPD_KASA_AYLIK
AS
  DECLARE VARIABLE KARTID INTEGER;
  DECLARE VARIABLE DOVIZID INTEGER;
  DECLARE VARIABLE YIL SMALLINT;
  DECLARE VARIABLE AY SMALLINT;
  DECLARE VARIABLE B NUMERIC(18,4);
  DECLARE VARIABLE A NUMERIC(18,4);
  DECLARE VARIABLE BL NUMERIC(18,4);
  DECLARE VARIABLE AL NUMERIC(18,4);
  DECLARE VARIABLE BR NUMERIC(18,4);
  DECLARE VARIABLE AR NUMERIC(18,4);
BEGIN
  delete from kasa_aylik;
  FOR SELECT L.KASAID, L.DOVIZID, IIF(P.K = 2, 0, L.YIL), IIF(P.K = 0, L.AY, 0),
             SUM(L.B), SUM(L.A), SUM(L.BL), SUM(L.AL), SUM(L.BR), SUM(L.AR)
      FROM (SELECT KASAID, DOVIZID, YIL, AY, SUM(B) B, SUM(A) A, SUM(BL) BL, SUM(AL) AL,
                   SUM(BR) BR, SUM(AR) AR
            FROM (SELECT KASAID, COALESCE(DOVIZID, -1) DOVIZID,
                         EXTRACT(YEAR FROM ISLEMTARIHI) YIL, EXTRACT(MONTH FROM ISLEMTARIHI) AY,
                         IIF(COALESCE(ISLEMTIPI, 0) = 0, COALESCE(TUTAR, 0), 0) B,
                         IIF(COALESCE(ISLEMTIPI, 0) = 0, 0, COALESCE(TUTAR, 0)) A,
                         IIF(COALESCE(ISLEMTIPI, 0) = 0, COALESCE(YEREL_TUTAR, 0), 0) BL,
                         IIF(COALESCE(ISLEMTIPI, 0) = 0, 0, COALESCE(YEREL_TUTAR, 0)) AL,
                         IIF(COALESCE(ISLEMTIPI, 0) = 0,
                             CAST(BDIV(YEREL_TUTAR, KUR_RAPOR) AS NUMERIC(15,4)), 0) BR,
                         IIF(COALESCE(ISLEMTIPI, 0) = 0, 0,
                             CAST(BDIV(YEREL_TUTAR, KUR_RAPOR) AS NUMERIC(15,4))) AR
                  FROM KASA_HAREKET
                  WHERE KASAID IS NOT NULL) H
            GROUP BY KASAID, DOVIZID, YIL, AY) L
      JOIN (SELECT 0 K FROM RDB$DATABASE UNION ALL SELECT 1 FROM RDB$DATABASE
            UNION ALL SELECT 2 FROM RDB$DATABASE) P ON (L.YIL IS NOT NULL OR P.K = 2)
      GROUP BY 1, 2, 3, 4
      INTO :KARTID, :DOVIZID, :YIL, :AY, :B, :A, :BL, :AL, :BR, :AR
  DO
    INSERT INTO KASA_AYLIK (ID, KARTID, DOVIZID, YIL, AY, BORC_TUTAR, ALACAK_TUTAR,
      BORC_TUTAR_YEREL, ALACAK_TUTAR_YEREL, BORC_TUTAR_RAPOR, ALACAK_TUTAR_RAPOR)
    VALUES (NEXT VALUE FOR KASA_AYLIK_ID_GEN, :KARTID, :DOVIZID, :YIL, :AY, :B, :A,
      :BL, :AL, :BR, :AR);
END;

EXECUTE PROCEDURE UPD_KASA_AYLIK;

DROP PROCEDURE UPD_KASA_AYLIK;
