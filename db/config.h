#pragma once
// Where the programs learn their database file: the per-user ini file, the ini file
// shipped in the program folder and, for the finder, the first "*.fdb" beside the program.
// Plain logic over folders, so every start-up case can be tested with temporary folders.

#include <QString>
#include <QStringList>

#include <vector>

namespace config {

inline constexpr const char *kVendorFolder = "ZEPRA";
inline constexpr const char *kEditorIni = "SK_keret.ini";
inline constexpr const char *kFinderIni = "SK_keres.ini";

// The programs' ini files as their users keep them, also by hand: "[Section]" lines, then
// "key=value" lines. A value is everything after the first "=" up to the end of the line,
// read and written exactly as it stands: a database path with a comma, a semicolon, an
// "=" or leading blanks is one path (Qt's own ini syntax would read a list, cut at the
// semicolon or drop the blanks). Section and key names are matched without regard to
// case, as users' files from other systems spell them freely. Lines that are not
// understood (comments, blank lines) are kept as they are when the file is written back.
// Files are written in UTF-8; a file that is not valid UTF-8 was written on a Hungarian
// Windows system and is read as Windows-1250.
class IniFile {
public:
    // Reads the file; a missing or unreadable file reads as empty.
    explicit IniFile(QString path);

    const QString &path() const { return m_path; }
    QString value(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    bool contains(const QString &section, const QString &key) const;
    // The keys of a section in file order, each once.
    QStringList keys(const QString &section) const;

    // Sets the first entry of the key, or appends it to the section (made when missing).
    // A value cannot hold a line break and a key cannot hold "=" or start a section or
    // comment line: such an entry would read back as something else, so it is refused
    // (false) and nothing changes.
    bool setValue(const QString &section, const QString &key, const QString &value);
    // Removes every entry of the key.
    void remove(const QString &section, const QString &key);
    // Removes the section: its heading and every line below it up to the next heading.
    void removeSection(const QString &section);

    // Writes the file in one piece (a failure leaves the old file as it was); false when
    // it cannot be written.
    bool save() const;

private:
    struct Entry {
        qsizetype line = -1;
        QString key;
        QString value;
    };
    // Where each section starts and ends, and its entries.
    struct Section {
        QString name;
        qsizetype heading = -1; // line of the heading
        qsizetype end = 0;      // one past its last line
    };
    std::vector<Section> sections() const;
    Entry find(const QString &section, const QString &key) const;

    QString m_path;
    QStringList m_lines;
    bool m_crlf = false;
};

// Creates the folder "ZEPRA" under the user folder and the ini file in it with
// [Main] R=1 when it is missing. Returns the file's path, or "" when the user folder is
// unknown or the file cannot be made.
QString prepareUserConfig(const QString &userFolder, const QString &fileName);

struct Resolution {
    bool pathSet = false; // the connection's file path was set (else it keeps its built-in one)
    QString dbPath;       // the path set
    bool pu = false;      // editor: extended web export
};

// The login for database paths on a server ("host:/path"): keys "User" and "Password" of
// section "Main", from the per-user file, else from the file in the program folder. Empty
// when neither names one; the standard login then applies. Local files always use the
// standard login.
struct ServerLogin {
    QString user;
    QString password;
};
ServerLogin readServerLogin(const QString &programFolder, const QString &configPath, const QString &iniName);

// "PU": an integer, non-zero means on; anything else is off.
bool readPU(const QString &value);

// keyeditor's rule; writes the learned path into the per-user file.
Resolution resolveEditor(const QString &programFolder, const QString &configPath);
// keyfinder's rule; writes the learned or found path into the per-user file.
Resolution resolveFinder(const QString &programFolder, const QString &configPath);

// Reads and writes of single ini values: "Section/key", or a bare key of section "Main".
// writeIni gives false when the value was refused or the file could not be written.
QString readIni(const QString &path, const QString &key, const QString &defaultValue);
bool writeIni(const QString &path, const QString &key, const QString &value);

} // namespace config
