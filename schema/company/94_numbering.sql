CREATE OR ALTER PROCEDURE GEN_NUMARA_VALUE (
  PUSERID INTEGER,
  PBOLUMID INTEGER,
  PFISTIPI SMALLINT,
  PSUBEID INTEGER,
  PINCVALUE INTEGER = 1)
RETURNS (
  STARTVALUE INTEGER)
AS
  -- Document numbering: draws PINCVALUE numbers for documents of section PBOLUMID and
  -- type PFISTIPI, and returns the first of them in STARTVALUE (PINCVALUE 0 only looks
  -- at the next number). The counter is the NUMARA row that fits best: the user's own
  -- before any user's (USERID -1), the branch's own before any branch's, the type's own
  -- before the section's (FISTIPI -1). NUMARA.DEGER holds the last number drawn; a
  -- section and type without a row gets one for all users and branches, starting at 1.
  DECLARE VARIABLE VID INTEGER;
  DECLARE VARIABLE LAST_DRAWN INTEGER;
BEGIN
  PINCVALUE = COALESCE(PINCVALUE, 1);
  PFISTIPI = COALESCE(PFISTIPI, -1);
  SELECT FIRST 1 ID FROM NUMARA
    WHERE BOLUMID = :PBOLUMID AND FISTIPI IN (:PFISTIPI, -1)
      AND USERID IN (COALESCE(:PUSERID, -1), -1) AND SUBEID IN (COALESCE(:PSUBEID, -1), -1)
    ORDER BY IIF(USERID = -1, 1, 0), IIF(SUBEID = -1, 1, 0), IIF(FISTIPI = -1, 1, 0), ID
    INTO :VID;
  IF (VID IS NULL) THEN
  BEGIN
    VID = NEXT VALUE FOR NUMARA_ID_GEN;
    INSERT INTO NUMARA (ID, USERID, SUBEID, BOLUMID, FISTIPI, DEGER)
    VALUES (:VID, -1, -1, :PBOLUMID, :PFISTIPI, 0);
  END
  UPDATE NUMARA SET DEGER = COALESCE(DEGER, 0) + :PINCVALUE WHERE ID = :VID
    RETURNING DEGER INTO :LAST_DRAWN;
  STARTVALUE = LAST_DRAWN - PINCVALUE + 1;
END;
