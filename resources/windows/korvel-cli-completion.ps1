# Tab completion for korvel-cli in PowerShell: its commands and options, and
# the letters of the mail directory by number (as korvel-cli lists them, so
# that --dir and KORVEL.INI count). Load it in your profile ($PROFILE):
#   . "$env:ProgramFiles\Korvel\korvel-cli-completion.ps1"
Register-ArgumentCompleter -Native -CommandName korvel-cli, korvel-cli.exe -ScriptBlock {
    param($wordToComplete, $commandAst, $cursorPosition)
    $words = @($commandAst.CommandElements | ForEach-Object { $_.ToString() })
    $commands = 'list', 'show', 'search', 'print', 'delete', 'export', 'archive', 'help'
    $options = @{
        '' = '--dir', '--help', '--version'; 'help' = @(); 'show' = @()
        'list' = '--tsv', '--json'; 'search' = '--tsv', '--json', '--in'
        'print' = '--printer', '--pdf', '--copies'; 'delete' = '--yes'
        'export' = '--mbox', '--maildir', '--text', '--force'; 'archive' = '--mbox', '--maildir'
    }
    $command = ''
    $dir = $null
    $last = if ($wordToComplete) { $words.Count - 1 } else { $words.Count }
    for ($i = 1; $i -lt $last; $i++) {
        if ($words[$i] -eq '--dir' -and $i + 1 -lt $last) { $dir = $words[++$i] }
        elseif (-not $command -and $commands -contains $words[$i]) { $command = $words[$i] }
    }
    $offered = if (-not $command) { $commands + $options[''] }
               elseif ($command -eq 'help') { $commands }
               elseif ($wordToComplete -like '-*') { $options[$command] + '--dir', '--help' }
               elseif ('show', 'print', 'delete', 'export', 'archive' -contains $command) {
                   $where = if ($dir) { '--dir', $dir } else { @() }
                   & $words[0] @where list --tsv 2>$null | ForEach-Object { ($_ -split "`t")[0] }
               }
    $offered | Where-Object { $_ -like "$wordToComplete*" } | ForEach-Object {
        [System.Management.Automation.CompletionResult]::new($_, $_, 'ParameterValue', $_)
    }
}
