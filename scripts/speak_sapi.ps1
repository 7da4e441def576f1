# Speaks -Text with the Windows speech synthesizer at -Rate (-10..10) on the default output.
# Exit 0 when spoken; a message on standard error and exit 1 otherwise.
param(
    [Parameter(Mandatory = $true)][string]$Text,
    [int]$Rate = 0
)
$ErrorActionPreference = 'Stop'
try {
    Add-Type -AssemblyName System.Speech
    $synth = New-Object System.Speech.Synthesis.SpeechSynthesizer
    $synth.Rate = [Math]::Max(-10, [Math]::Min(10, $Rate))
    $synth.SetOutputToDefaultAudioDevice()
    $synth.Speak($Text)
    $synth.Dispose()
    exit 0
} catch {
    [Console]::Error.WriteLine($_.Exception.Message)
    exit 1
}
