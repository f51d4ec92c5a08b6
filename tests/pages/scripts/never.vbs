MsgBox "never"
