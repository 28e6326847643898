; Korvel's installer for Windows: a per-user install (no administrator
; rights) into %LOCALAPPDATA%\Programs\Korvel, a Start-menu entry that starts
; Korvel in %APPDATA%\Korvel (so its KORVEL.INI lives there), a second one,
; "Archive letters to a mailbox", that adds the saved mail directory's
; letters with korvel-cli.exe to "Korvel letters.mbox" in the user's
; Documents (those it does not hold yet: a letter once archived stays), an
; entry in "Apps and features" and an uninstaller that leaves
; the user's KORVEL.INI.
;
; makensis -DVERSION=1.0 -DSTAGE=<folder with korvel.exe and its DLLs>
;          -DOUTFILE=<setup.exe> -DICON=<korvel.ico> korvel.nsi
; Silent with /S, both ways.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
; The manifest of the installer and the uninstaller: the current common
; controls, Windows 7 to 11, long paths, and the system's DPI (their pages
; are drawn for one).
XPStyle on
ManifestSupportedOS {35138b9a-5d96-4fbd-8e2d-a2440225f93a} {4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38} \
    {1f676c76-80e1-4239-95bb-83d0f6d0da78} {8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}
ManifestDPIAware true
ManifestLongPathAware true

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvel"

Name "Korvel"
Caption "Korvel ${VERSION} Setup"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$LOCALAPPDATA\Programs\Korvel"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "Korvel"
VIAddVersionKey "FileDescription" "Korvel Setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "Korvel project"
VIAddVersionKey "LegalCopyright" "Korvel project"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; A Korvel that is running holds its program file: the files cannot be
; replaced until it ends. Asks the user to close it (a silent install gives
; up with exit code 2), before anything is changed.
!macro WaitUntilKorvelEnds un
Function ${un}WaitUntilKorvelEnds
    IfFileExists "$INSTDIR\korvel.exe" 0 done
  retry:
    ClearErrors
    FileOpen $0 "$INSTDIR\korvel.exe" a
    IfErrors 0 closed
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "Korvel is running. Close it, then choose Retry." /SD IDCANCEL IDRETRY retry
    SetErrorLevel 2
    Quit
  closed:
    FileClose $0
  done:
FunctionEnd
!macroend
!insertmacro WaitUntilKorvelEnds ""
!insertmacro WaitUntilKorvelEnds "un."

Function .onInit
    SetShellVarContext current
FunctionEnd

Section "Korvel"
    Call WaitUntilKorvelEnds
    SetOutPath "$INSTDIR"
    File /r "${STAGE}\*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; Started from the menu, Korvel keeps its settings in its own folder of
    ; the user's application data.
    CreateDirectory "$APPDATA\Korvel"
    SetOutPath "$APPDATA\Korvel"
    CreateShortcut "$SMPROGRAMS\Korvel.lnk" "$INSTDIR\korvel.exe" "" "$INSTDIR\korvel.exe" 0
    ; The archive runs in a console window that stays until a key is
    ; pressed, so that the player reads korvel-cli's notice: how many letters
    ; were added and how many were there already, or why none were.
    Delete "$SMPROGRAMS\Export letters to a mailbox.lnk"
    CreateShortcut "$SMPROGRAMS\Archive letters to a mailbox.lnk" "$SYSDIR\cmd.exe" \
        '/c ""$INSTDIR\korvel-cli.exe" archive --mbox "$DOCUMENTS\Korvel letters.mbox" & pause"' \
        "$INSTDIR\korvel.exe" 0

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Korvel"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Korvel project"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\korvel.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
    SetShellVarContext current
FunctionEnd

; Removes what the installer put there, and nothing else: the user's
; %APPDATA%\Korvel\KORVEL.INI stays (the folder goes only when empty). And
; the trace earlier versions left: their Print to file asked for the PDF's
; name with Qt's file dialog, which kept the folders it visited under
; QtProject\OrganizationDefaults\FileDialog. Other Qt programs without an
; organization of their own keep theirs in that same key, which holds only
; such remembered folders and is made again at their next file dialog; the
; rest of QtProject is theirs, and its keys go only when left empty.
Section "Uninstall"
    Call un.WaitUntilKorvelEnds
    Delete "$SMPROGRAMS\Korvel.lnk"
    Delete "$SMPROGRAMS\Archive letters to a mailbox.lnk"
    ; The entry's name before it archived.
    Delete "$SMPROGRAMS\Export letters to a mailbox.lnk"
    !include "${FILE_LIST}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    RMDir "$APPDATA\Korvel"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    DeleteRegKey HKCU "Software\QtProject\OrganizationDefaults\FileDialog"
    DeleteRegKey /ifempty HKCU "Software\QtProject\OrganizationDefaults"
    DeleteRegKey /ifempty HKCU "Software\QtProject"
SectionEnd
