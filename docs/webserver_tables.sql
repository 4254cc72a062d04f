-- The key web server's tables as the editor's web export addresses them: kateg (the key),
-- taxon and kerdes (the questions). The export's scripts load into these tables as they
-- stand, after the operators have replaced every "<KATEG>" by the key's category number.
--
-- The scripts quote texts both ways ('...' and "...") and escape backslashes, so they need
-- a sql_mode without ANSI_QUOTES and without NO_BACKSLASH_ESCAPES (MariaDB's and MySQL's
-- default modes are fine); load them with the client's --default-character-set=utf8mb4.
-- Texts are compared exactly (utf8mb4_bin): the updates of "<name>.sql2u" find a taxon by
-- its Latin name as the export wrote it.
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

CREATE TABLE kateg (
    kateg_id INT NOT NULL,
    latnev VARCHAR(500) NOT NULL DEFAULT '',
    hunnev VARCHAR(500) NOT NULL DEFAULT '',
    PRIMARY KEY (kateg_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin;

CREATE TABLE taxon (
    kateg_id INT NOT NULL,
    taxon_id INT NOT NULL AUTO_INCREMENT,
    latnev VARCHAR(500) NOT NULL DEFAULT '',
    hunnev VARCHAR(500) NOT NULL DEFAULT '',
    attrs MEDIUMTEXT,
    link VARCHAR(1000) NOT NULL DEFAULT '',
    foto TEXT,
    leiras MEDIUMTEXT,
    PRIMARY KEY (taxon_id),
    KEY taxon_latnev (kateg_id, latnev(190))
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin;

CREATE TABLE kerdes (
    kateg_id INT NOT NULL,
    node_id INT NOT NULL,
    parent_id INT NULL,
    kerdes_id INT NULL,
    kerdes TEXT,
    hint MEDIUMTEXT,
    tmporder INT,
    PRIMARY KEY (kateg_id, node_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin;
