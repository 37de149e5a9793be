namespace eval strings {
    proc quote {text} { return "\"$text\"" }
}
