var first = 1;
var second = 2;
var third = 3;
var fourth = (; // FAULT
var fifth = 5;
