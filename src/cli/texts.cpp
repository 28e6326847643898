/*
 * Builds the command-line program's messages by filling numbered place markers in fixed QString
 * templates, with no state between calls and no output of its own. Two kinds of text come back.
 * Usage, help and result texts end with a newline and can be written as they stand. Errors and
 * reasons are bare clauses without a newline, for a caller to frame, as Tell in cli_main.cpp does
 * when it puts the program's name before them and the newline after. Some of the clauses are meant
 * to fill a marker of another text here, so a change of wording or ending must suit both uses.
 */
#include "cli/texts.h"

namespace korvel {

namespace {

// kProgramName is a plain char array, so it is converted here once for the texts that name the
// program; renaming the constant renames it in each of them.
QString Program() { return QString::fromLatin1(kProgramName); }

}  // namespace

QString ProgramHelp(const QString& commandLines) {
    // The closing arg binds to the last literal alone, not to the whole sum. So commandLines goes
    // in untouched, even if it holds a percent sign and a digit, and it must bring its own line
    // breaks. ProgramUsage has already filled in its own marker.
    return ProgramUsage() +
           QStringLiteral(
               "\nReads the Meridian letters (NNNN.msg) of a mail directory, as Korvel's\n"
               "window does: lists, shows, searches, deletes, exports and archives them.\n\n"
               "Commands:\n") +
           commandLines +
           QStringLiteral(
               "\nOptions:\n"
               "  --dir DIR      the mail directory (a drive path such as C:\\MERIDIAN\\MAIL\\\n"
               "                 is looked up in the Wine prefix); without it, the one saved\n"
               "                 in KORVEL.INI here, else in Korvel's menu settings, else\n"
               "                 the default path\n"
               "  -h, --help     this help; `%1 help COMMAND` for a command's\n"
               "  -v, --version  the version\n")
               .arg(Program());
}

QString ProgramUsage() {
    return QStringLiteral("usage: %1 [--dir DIR] COMMAND [ARGUMENTS]\n").arg(Program());
}

QString CommandUsage(const QString& name, const QString& synopsis) {
    // One arg call with several strings fills the markers in a single pass, so a marker-like "%1"
    // inside name or synopsis stays as it is. Chained calls would search the inserted text again.
    return QStringLiteral("usage: %1 [--dir DIR] %2 %3\n").arg(Program(), name, synopsis);
}

QString TryHelp(const QString& command) {
    // Without a command there is no help topic to name, so the hint falls back to the program's
    // general help.
    if (command.isEmpty()) return QStringLiteral("Try '%1 --help'.\n").arg(Program());
    return QStringLiteral("Try '%1 help %2'.\n").arg(Program(), command);
}

QString UnknownCommand(const QString& name) {
    return QStringLiteral("'%1' is no command").arg(name);
}

QString NoCommand() { return QStringLiteral("no command given"); }

QString SettingsUnreadable(const QString& directory, const QString& reason) {
    return QStringLiteral("KORVEL.INI in %1: %2").arg(directory, reason);
}

QString NoDriveInPrefix(const QString& typed, const QString& prefix) {
    return QStringLiteral("the mail directory %1 is not in the Wine prefix %2").arg(typed, prefix);
}

QString CannotEnterDirectory(const QString& typed) {
    return QStringLiteral("cannot open the mail directory '%1': no such directory, or no access")
        .arg(typed);
}

QString CannotListDirectory(const QString& path) {
    return QStringLiteral("cannot read the mail directory %1: File access denied").arg(path);
}

QString NoLetterNumbered(const QString& number) {
    return QStringLiteral("%1: no such letter").arg(number);
}

QString SharedNumber(const QString& number, const QString& fileNames) {
    return QStringLiteral("%1: letters %2 share this number; name one by its file")
        .arg(number, fileNames);
}

QString NoSuchLetter(const QString& name) { return QStringLiteral("%1: File not found").arg(name); }

// The limit is written out in the words, not taken from a constant, so it has to be kept equal to
// the one callers test against.
QString LetterTooLarge() { return QStringLiteral("larger than 1 MiB, more than a letter holds"); }

QString NoLetterGiven() { return QStringLiteral("no letter named"); }

QString TwoFormats() { return QStringLiteral("--tsv and --json exclude each other"); }

QString UnknownSearchField(const QString& field) {
    // The field names are spelled out here too; a field added to search has to be added to this
    // list by hand.
    return QStringLiteral("'%1' is not one of from, subject, to, text").arg(field);
}

QString NoSearchText() { return QStringLiteral("no text to search for"); }

QString DeletePrompt(const QString& fileName) {
    // Ends with a space and no newline, so that the answer is typed on the same line. The capital
    // N marks "no" as the default, by the usual convention.
    return QStringLiteral("Delete %1? [y/N] ").arg(fileName);
}

QString DeleteWithoutTerminal() {
    return QStringLiteral("standard input is no terminal to ask on; give --yes to delete");
}

QString ExportTargets() {
    return QStringLiteral("give one of --mbox FILE, --maildir DIR, --text DIR");
}

QString PrinterAndPdf() { return QStringLiteral("--printer and --pdf exclude each other"); }

QString CannotPrint(const QString& reason) {
    return QStringLiteral("cannot print: %1").arg(reason);
}

QString BadCopies(const QString& given, int most) {
    // The number goes in first because it can't contain a marker, and the user's text last, so
    // that it isn't searched again. With most 99 and given "%1", the first call leaves "from 1 to
    // 99, not '%2'" and the second gives "not '%1'".
    return QStringLiteral("--copies takes a number from 1 to %1, not '%2'").arg(most).arg(given);
}

QString LetterPrinted(const QString& fileName, int copies, const QString& printer) {
    // A single copy is reported without a count; any other number takes the plural form.
    return copies == 1 ? QStringLiteral("%1: sent to %2\n").arg(fileName, printer)
                       : QStringLiteral("%1: %2 copies sent to %3\n")
                             .arg(fileName)
                             .arg(copies)
                             .arg(printer);
}

QString PdfWritten(qsizetype letters, const QString& path) {
    // Only exactly 1 takes the singular, so 0 gives "0 letters written to ...". The path is %1 in
    // the singular template but %2 in the plural one, where the count comes first.
    return letters == 1 ? QStringLiteral("1 letter written to %1\n").arg(path)
                        : QStringLiteral("%1 letters written to %2\n").arg(letters).arg(path);
}

QString ExportDone(qsizetype letters, const QString& where) {
    return letters == 1 ? QStringLiteral("1 letter exported to %1\n").arg(where)
                        : QStringLiteral("%1 letters exported to %2\n").arg(letters).arg(where);
}

QString ExportTargetExists(const QString& path) {
    return QStringLiteral("%1: File exists (give --force to replace it)").arg(path);
}

QString CannotMakeFolder(const QString& path) {
    return QStringLiteral("%1: cannot make this folder").arg(path);
}

QString CannotWrite(const QString& path, const QString& reason) {
    return QStringLiteral("%1: %2").arg(path, reason);
}

// --- Why a letter cannot be read or deleted ------------------------------------

QString IsADirectory() { return QStringLiteral("a directory, not a letter"); }

QString NotARegularFile() { return QStringLiteral("not a regular file"); }

QString ReadOnlyLetter() { return QStringLiteral("read-only letter"); }

QString HelpHelp() {
    // The marker stands twice in this text; one arg call replaces every occurrence of it, so the
    // name is passed once.
    return QStringLiteral(
               "usage: %1 help [COMMAND]\n"
               "Shows the program's help: its commands and options; with COMMAND, that\n"
               "command's usage and options. `%1 COMMAND --help` does the same.\n")
        .arg(Program());
}

QString UnknownOption(const QString& option) {
    return QStringLiteral("unknown option '%1'").arg(option);
}

QString OptionNeedsValue(const QString& option) {
    return QStringLiteral("option '%1' needs a value").arg(option);
}

QString OptionTakesNoValue(const QString& option) {
    return QStringLiteral("option '%1' takes no value").arg(option);
}

QString SeveralSearchWords(const QString& words) {
    // The words come already joined, so the hint shows a command to type: for "old ship" it ends
    // with korvel-cli search "old ship".
    return QStringLiteral(
               "search takes one TEXT; to find the words together, quote them: "
               "%1 search \"%2\"")
        .arg(Program(), words);
}

QString ListTakesNoArguments() { return QStringLiteral("list takes no arguments"); }

// LoadPrintModule stores this as its failure, which main hands on as the reason for having no
// printer, hence a clause and not a full line.
QString ProgramFolderUnknown() { return QStringLiteral("the program's folder is not known"); }

QString OutOfMemory() { return QStringLiteral("out of memory"); }

QString UnexpectedFailure(const QString& what) {
    // Empty when the failure carries no words, as in main's catch-all handler; the colon is then
    // dropped with them.
    if (what.isEmpty()) return QStringLiteral("unexpected failure");
    return QStringLiteral("unexpected failure: %1").arg(what);
}

QString WriteError(const QString& reason) { return QStringLiteral("write error: %1").arg(reason); }

QString FolderUnwritable(const QString& systemReason) {
    // Here too an empty reason drops the colon, so the text doesn't end in a dangling ": ".
    if (systemReason.isEmpty()) return QStringLiteral("the folder cannot be written");
    return QStringLiteral("the folder cannot be written: %1").arg(systemReason);
}

// --- archive, and what keeps export and print from losing a file ----------------

QString ArchiveTargets() { return QStringLiteral("give one of --mbox FILE, --maildir DIR"); }

QString ArchiveDone(qsizetype added, qsizetype there, const QString& where) {
    // Only the added count decides between singular and plural, since "already there" reads the
    // same for any number. Adding 1 to a.mbox with 3 present gives "1 letter added to a.mbox (3
    // already there)".
    return added == 1
               ? QStringLiteral("1 letter added to %1 (%2 already there)\n").arg(where).arg(there)
               : QStringLiteral("%1 letters added to %2 (%3 already there)\n")
                     .arg(added)
                     .arg(where)
                     .arg(there);
}

QString NothingToArchive(const QString& directory) {
    return QStringLiteral("No letters found in %1; the archive is unchanged").arg(directory);
}

QString ArchiveUnchanged(const QString& reason) {
    return QStringLiteral("%1; the archive is unchanged").arg(reason);
}

QString ArchiveLocked(const QString& path) {
    return QStringLiteral(
               "%1 is locked by another program (a mail program delivering to it?); the "
               "archive is unchanged, try again once it is done")
        .arg(path);
}

QString ArchiveTornByOthers(const QString& path) {
    return QStringLiteral(
               "%1 ends with a message cut short by an interrupted run, followed by mail "
               "another program added; it is left as it is")
        .arg(path);
}

QString ExportNothingWritten(const QString& path) {
    return QStringLiteral("%1: no letter to export; nothing written").arg(path);
}

QString ForceKeptOld(const QString& path) {
    return QStringLiteral("%1: left as it was, as not every letter named could be exported")
        .arg(path);
}

// print --pdf, and the notices of archive's one-click actions.

QString PdfNotSaved(const QString& message, const QString& reason) {
    return QStringLiteral("%1: %2").arg(message, reason);
}

QString NoLettersReached(const QString& typed, const QString& why) {
    // The why is set in parentheses in mid-sentence, so it must be a short clause without capital,
    // full stop or newline, such as "no such directory".
    return QStringLiteral("No letters found in %1 (%2); the archive is unchanged").arg(typed, why);
}

QString MailDirectoryNotInPrefix(const QString& prefix) {
    // "its" refers to the mail directory, so this clause makes sense only after that directory has
    // been named, as NoLettersReached does.
    return QStringLiteral("its drive is not in the Wine prefix %1").arg(prefix);
}

QString NoSuchMailDirectory() { return QStringLiteral("no such directory"); }

QString MailDirectoryNotADirectory() { return QStringLiteral("not a directory"); }

QString MailDirectoryClosed() { return QStringLiteral("no access to it"); }

QString MailDirectoryNotReached() {
    return QStringLiteral("no such directory, or no access to the folder holding it");
}

}  // namespace korvel
