// crftool's database commands.
//   createdb FORM.crf [DBFILE]  makes the form's database, by default where
//                               the program makes it (the database folder)
//   records DBFILE              prints the rows of the database's table
// A database password for records comes from ORDAVO_DB_PASSWORD.
#pragma once

#include <ostream>
#include <string>

class CFormsDoc;

// Exit status: 0 made, 1 not (the reason went to standard error).
int CreateDatabaseCommand(CFormsDoc& form, const std::string& dbFile);
// Prints a header line of the column names and one line per row, fields
// separated by tabs; backslash, tab, CR and LF in texts written as \\ \t \r
// \n; a null as NULL, a date as YYYY-MM-DD HH:MM:SS, bytes as <N bytes>.
int PrintRecordsCommand(const std::string& dbFile, std::ostream& out);
