#pragma once

// Every text of the command-line program that the user sees, but the
// commands' option descriptions, which stand beside their options.

#include <QString>

namespace korvel {

inline constexpr char kProgramName[] = "korvel-cli";

// The program's help: what it does and its commands (the lines of each).
QString ProgramHelp(const QString& commandLines);
QString ProgramUsage();
QString CommandUsage(const QString& name, const QString& synopsis);
QString TryHelp(const QString& command);
QString UnknownCommand(const QString& name);
QString NoCommand();

// The mail directory.
QString SettingsUnreadable(const QString& directory, const QString& reason);
QString NoDriveInPrefix(const QString& typed, const QString& prefix);
QString CannotEnterDirectory(const QString& typed);
QString CannotListDirectory(const QString& path);

// Naming letters.
QString NoLetterNumbered(const QString& number);
QString SharedNumber(const QString& number, const QString& fileNames);
QString NoSuchLetter(const QString& name);
QString LetterTooLarge();
QString NoLetterGiven();

// Commands' own.
QString TwoFormats();
QString UnknownSearchField(const QString& field);
QString NoSearchText();
QString DeletePrompt(const QString& fileName);
QString DeleteWithoutTerminal();
QString PrinterAndPdf();
QString CannotPrint(const QString& reason);
QString BadCopies(const QString& given, int most);
QString LetterPrinted(const QString& fileName, int copies, const QString& printer);
QString PdfWritten(qsizetype letters, const QString& path);
QString ExportTargets();
QString ExportDone(qsizetype letters, const QString& where);
QString ExportTargetExists(const QString& path);
QString CannotMakeFolder(const QString& path);
QString CannotWrite(const QString& path, const QString& reason);

// Why a letter cannot be read or deleted, in korvel-cli's own words.
QString IsADirectory();
QString NotARegularFile();
QString ReadOnlyLetter();
QString FolderUnwritable(const QString& systemReason);

// The command line, in the program's own words.
QString HelpHelp();
QString UnknownOption(const QString& option);
QString OptionNeedsValue(const QString& option);
QString OptionTakesNoValue(const QString& option);
QString SeveralSearchWords(const QString& words);

// What the program says of itself.
QString ListTakesNoArguments();
QString ProgramFolderUnknown();
QString OutOfMemory();
// `what`: the failure's own words, if it has any.
QString UnexpectedFailure(const QString& what);

// Standard output that could not be written.
QString WriteError(const QString& reason);

// archive, and what keeps export and print from losing a file.
QString ArchiveTargets();
QString ArchiveDone(qsizetype added, qsizetype there, const QString& where);
QString NothingToArchive(const QString& directory);
QString ArchiveUnchanged(const QString& reason);
QString ArchiveLocked(const QString& path);
QString ArchiveTornByOthers(const QString& path);
QString ExportNothingWritten(const QString& path);
QString ForceKeptOld(const QString& path);

// print --pdf, and the notices of archive's one-click actions.
// A PDF file that could not be saved: the print's own words and the reason.
QString PdfNotSaved(const QString& message, const QString& reason);
// archive's mail directory that cannot be entered or listed: "No letters
// found in <typed> (<why>); the archive is unchanged".
QString NoLettersReached(const QString& typed, const QString& why);
QString MailDirectoryNotInPrefix(const QString& prefix);
QString NoSuchMailDirectory();
QString MailDirectoryNotADirectory();
QString MailDirectoryClosed();
QString MailDirectoryNotReached();

}  // namespace korvel
