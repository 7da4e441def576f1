# The Start menu's applications, one "Name<TAB>AppID" line each, in UTF-8.
[Console]::OutputEncoding = [System.Text.UTF8Encoding]::new()
Get-StartApps | ForEach-Object { "$($_.Name)`t$($_.AppID)" }
