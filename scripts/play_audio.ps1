# Plays one MP3 file on the default output and returns when it has been played.
# Exit 0 when played; a message on standard error and exit 1 otherwise.
param([Parameter(Mandatory = $true, Position = 0)][string]$Path)
$ErrorActionPreference = 'Stop'
try {
    Add-Type -AssemblyName PresentationCore
    $player = New-Object System.Windows.Media.MediaPlayer
    $player.Open([Uri]::new((Resolve-Path -LiteralPath $Path).ProviderPath))
    $deadline = (Get-Date).AddSeconds(10)
    while (-not $player.NaturalDuration.HasTimeSpan) {
        if ((Get-Date) -gt $deadline) { throw "audio file could not be opened: $Path" }
        Start-Sleep -Milliseconds 50
    }
    $player.Play()
    Start-Sleep -Milliseconds ([int]$player.NaturalDuration.TimeSpan.TotalMilliseconds + 200)
    $player.Close()
    exit 0
} catch {
    [Console]::Error.WriteLine($_.Exception.Message)
    exit 1
}
